// Names each case of a parameterised test after its `name`:
//   INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(...), CaseName());
// (A lambda taking `info` here would shadow the parameter of the function GoogleTest wraps it in.)
#pragma once

#include <string>

struct CaseName {
    template <class Info> std::string operator()(const Info& test) const {
        return std::string(test.param.name);
    }
};
