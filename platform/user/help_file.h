// The help file format of help-format.md: parsed into topics, paragraphs and links.
#pragma once

#include <string>
#include <vector>

struct HelpSpan {
    std::string text; // CP932
    int linkTopic;    // index of the linked topic, -1 for plain text
};
struct HelpParagraph {
    std::vector<HelpSpan> spans;
};
struct HelpTopic {
    std::string id;
    std::string title;
    std::vector<std::string> keywords;
    std::vector<HelpParagraph> paragraphs;
};
struct HelpFile {
    std::vector<HelpTopic> topics; // topics[0] is the contents
};

// Parses help text. Never fails on odd input: what is not understood becomes text, a link to an
// unknown topic plain text; a file without any @topic has no topics.
void ParseHelpText(const char* data, size_t size, HelpFile* out);
// Reads a host file (at most a few MiB) and parses it; false when it cannot be read.
bool ReadHelpFile(const char* hostPath, HelpFile* out);
// The topic with this keyword (compared without regard to case), -1 when none.
int FindHelpKeyword(const HelpFile& file, const char* keyword);
// HELP_CONTEXT numbers are topic positions counted from 1; -1 when out of range.
int FindHelpContext(const HelpFile& file, long context);

// The help viewer of this process (help.cpp): its window (0 when none is open) and the index of
// the topic it shows (-1 when none). For tests and the platform's own bookkeeping.
#include "win16/base.h"
HWND HelpViewerWindow();
int HelpViewerTopic();
// The lines of the shown topic as laid out (each the text of its runs, CP932) and how far it is
// scrolled, in pixels.
std::vector<std::string> HelpViewerLines();
int HelpViewerScroll();
