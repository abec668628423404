/*
 * Gives storage to the static members that the window tests share.
 */
#include "user/user_fixture.h"

std::vector<Logged> UserTest::log;
int UserTest::depth = 0;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> UserTest::handler;
