// The help file parser on random text: it never fails, every link names an existing topic,
// and keyword and context lookups stay inside the topic list.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_common.h"
#include "user/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string keyword = in.ConsumeRandomLengthString(64);
    long context = in.ConsumeIntegral<int32_t>();
    std::string text = in.ConsumeRemainingBytesAsString();
    HelpFile file;
    ParseHelpText(text.data(), text.size(), &file);
    int topics = static_cast<int>(file.topics.size());
    for (const auto& topic : file.topics)
        for (const auto& paragraph : topic.paragraphs)
            for (const auto& span : paragraph.spans)
                FUZZ_CHECK(span.linkTopic >= -1 && span.linkTopic < topics);
    int k = FindHelpKeyword(file, keyword.c_str());
    FUZZ_CHECK(k >= -1 && k < topics);
    int c = FindHelpContext(file, context);
    FUZZ_CHECK(c >= -1 && c < topics);
    return 0;
}
