/*
 * Turns help text into topics in two passes. The first reads line by line, collecting titles,
 * keywords and paragraphs while links stay as ids; the second replaces the ids with topic indexes,
 * which lets a link point to a topic further down. Reading from disk puts a type and size check in
 * front of the parser, and the two lookups work on the finished result, where a topic's position
 * is its identity.
 */
#include "user/help_file.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "win16.h"

namespace {

// 4 MiB, that is 4194304 bytes; a file of exactly this size is still accepted.
const size_t kMaxFileSize = 4u << 20;

// A carriage return is dropped only at the end, which takes care of CRLF line ends. A string of
// blanks gives an empty one.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Links are kept by id while parsing and resolved once every topic is known.
struct PendingSpan {
    std::string text;
    // Topic id, empty for plain text.
    std::string link;
};

// Cuts joined paragraph text at its links: "see [[a|b]] now" gives "see ", then "b" linked to "a",
// then " now".
void SplitSpans(const std::string& text, std::vector<PendingSpan>* out) {
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find("[[", i);
        if (open == std::string::npos) {
            out->push_back({text.substr(i), ""});
            return;
        }
        // Without closing brackets the rest stays text, opening brackets included.
        size_t close = text.find("]]", open + 2);
        if (close == std::string::npos) {
            out->push_back({text.substr(i), ""});
            return;
        }
        if (open > i) out->push_back({text.substr(i, open - i), ""});
        std::string inner = text.substr(open + 2, close - open - 2);
        // The first bar separates id from text, so further bars belong to the text; with no bar
        // the same string serves as both.
        size_t bar = inner.find('|');
        if (bar == std::string::npos)
            out->push_back({inner, inner});
        else
            out->push_back({inner.substr(bar + 1), Trim(inner.substr(0, bar))});
        i = close + 2;
    }
}

} // namespace

// The pending list runs parallel to the topics: both grow together at each @topic, and the second
// pass relies on equal indexes.
void ParseHelpText(const char* data, size_t size, HelpFile* out) {
    out->topics.clear();
    std::vector<std::vector<std::vector<PendingSpan>>> pending; // topic -> paragraph -> spans
    std::string paragraph;
    auto flush = [&]() {
        if (!paragraph.empty() && !out->topics.empty()) {
            pending.back().emplace_back();
            SplitSpans(paragraph, &pending.back().back());
        }
        paragraph.clear();
    };
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && data[end] != '\n')
            ++end;
        std::string line(data + pos, end - pos);
        pos = end + 1;
        for (char& c : line)
            if (c == '\0') c = ' ';
        std::string t = Trim(line);
        if (!line.empty() && line[0] == '#') continue;
        if (StartsWith(line, "@topic")) {
            // Must come before the new topic is added, since flush files the paragraph under the
            // last one.
            flush();
            out->topics.push_back(HelpTopic{Trim(line.substr(6)), "", {}, {}});
            pending.emplace_back();
            continue;
        }
        if (out->topics.empty()) continue; // comments before the first topic
        if (StartsWith(line, "@title")) {
            out->topics.back().title = Trim(line.substr(6));
            continue;
        }
        if (StartsWith(line, "@keywords")) {
            std::string rest = line.substr(9);
            size_t start = 0;
            // The bound includes the size itself, where an empty last piece is found and skipped;
            // the next start lies past the end and stops the loop.
            while (start <= rest.size()) {
                size_t semi = rest.find(';', start);
                if (semi == std::string::npos) semi = rest.size();
                std::string k = Trim(rest.substr(start, semi - start));
                if (!k.empty()) out->topics.back().keywords.push_back(k);
                start = semi + 1;
            }
            continue;
        }
        if (t.empty()) {
            flush();
            continue;
        }
        if (!paragraph.empty()) {
            // Lines of Japanese text join without a blank; Latin words need one.
            unsigned char last = (unsigned char)paragraph.back();
            unsigned char first = (unsigned char)t[0];
            if (last < 0x80 && first < 0x80) paragraph += ' ';
        }
        paragraph += t;
    }
    // The last paragraph may have no blank line after it.
    flush();
    std::map<std::string, int> index;
    // emplace keeps the existing entry, so among topics with the same id the first gets the links.
    for (size_t i = 0; i < out->topics.size(); ++i)
        index.emplace(out->topics[i].id, (int)i);
    for (size_t i = 0; i < out->topics.size(); ++i) {
        if (out->topics[i].title.empty()) out->topics[i].title = out->topics[i].id;
        for (auto& para : pending[i]) {
            HelpParagraph p;
            for (auto& span : para) {
                auto it = span.link.empty() ? index.end() : index.find(span.link);
                p.spans.push_back(HelpSpan{span.text, it == index.end() ? -1 : it->second});
            }
            out->topics[i].paragraphs.push_back(std::move(p));
        }
    }
}

// Parsing starts only after a complete read, so on failure the caller's HelpFile is unchanged.
bool ReadHelpFile(const char* hostPath, HelpFile* out) {
    // A named pipe or a device is not waited on: only a regular file is a help file.
    int fd = open(hostPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return false;
    }
    // From here the stream owns the descriptor and fclose closes both; only when fdopen fails is
    // it closed by hand.
    FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        return false;
    }
    std::string data;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.append(buf, n);
        if (data.size() > kMaxFileSize) {
            std::fclose(f);
            return false;
        }
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    ParseHelpText(data.data(), data.size(), out);
    return true;
}

// Topics are searched in file order, so the first one wins when a keyword is repeated.
int FindHelpKeyword(const HelpFile& file, const char* keyword) {
    for (size_t i = 0; i < file.topics.size(); ++i)
        for (const std::string& k : file.topics[i].keywords)
            if (lstrcmpi(k.c_str(), keyword) == 0) return (int)i;
    return -1;
}

// With three topics, 1 to 3 give 0 to 2, while 0 and 4 give -1.
int FindHelpContext(const HelpFile& file, long context) {
    return context >= 1 && context <= (long)file.topics.size() ? (int)(context - 1) : -1;
}
