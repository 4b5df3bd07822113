// Small services: today's date, repeated replacement, path compaction.
#include "platform/utilities.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace
{

LmDate system_date()
{
    const QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day()};
}

LmDateSource g_date_source = nullptr;

// Copies s into a buffer of size bytes, cut to fit.
void copy_out(const std::string& s, char* buffer, int size)
{
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

std::string cut(const std::string& s, int n)
{
    return s.substr(0, n > 1 ? n - 1 : 0) + "~";
}

// The short (8.3) form of a folder. Systems without short names show the
// long form instead; so does a folder the system does not know.
std::string short_form(const std::string& folder)
{
#ifdef _WIN32
    const std::wstring wide = QString::fromUtf8(folder.c_str()).toStdWString();
    const DWORD need = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (need == 0)
        return folder;
    std::wstring out(need, L'\0');
    const DWORD got = GetShortPathNameW(wide.c_str(), out.data(), need);
    if (got == 0 || got >= need)
        return folder;
    out.resize(got);
    return QString::fromStdWString(out).toStdString();
#else
    return folder;
#endif
}

// The folder line: the first level of the short form, "..." and the last
// folder by its long name, cut with "~" to fit `limit`.
std::string compact_folder(const std::string& folder, int limit)
{
    if (folder.empty())
        return folder;
    const std::string shortf = short_form(folder);
    const std::size_t first = shortf.find_first_of("\\/");
    const std::size_t second =
        first == std::string::npos ? std::string::npos : shortf.find_first_of("\\/", first + 1);
    std::string head = second == std::string::npos ? shortf : shortf.substr(0, second + 1);
    std::string tail;
    bool hidden = false; // levels between the head and the last folder
    if (second != std::string::npos && second + 1 < shortf.size()) {
        const std::size_t last = folder.find_last_of("\\/");
        tail = folder.substr(last);
        hidden = shortf.find_first_of("\\/", second + 1) != std::string::npos;
    }
    bool head_cut = false;
    if (static_cast<int>(head.size() + tail.size()) > limit) {
        const int half = limit / 2;
        int room;
        if (half < static_cast<int>(head.size())) {
            head = cut(head, half);
            head_cut = true;
            room = limit - half;
        } else {
            room = limit - static_cast<int>(head.size());
        }
        if (room > 1 && room < static_cast<int>(tail.size()))
            tail = cut(tail, room);
    }
    if (tail.empty())
        return head;
    if (hidden || head_cut)
        return head + "..." + tail;
    return head + tail.substr(1); // nothing left out between them
}

} // namespace

LmDateSource lm_set_date_source(LmDateSource source)
{
    const LmDateSource before = g_date_source;
    g_date_source = source;
    return before;
}

char* TodayDate(char* out)
{
    const LmDate d = g_date_source ? g_date_source() : system_date();
    // The full year, not a two-digit one widened around 1970. Out-of-range
    // parts are clamped so that the text is always 10 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", std::clamp(d.day, 0, 99),
                  std::clamp(d.month, 0, 99), std::clamp(d.year, 0, 9999));
    std::memcpy(out, text, 11);
    return out;
}

bool ReplaceStingByString(char* text, int size, const char* old_text, const char* new_text)
{
    if (!text || size < 1 || !old_text || !*old_text)
        return false;
    const std::string from = old_text;
    const std::string to = new_text ? new_text : "";
    const void* end = std::memchr(text, '\0', size);
    std::string s(text, end ? static_cast<const char*>(end) - text : size);
    bool replaced = false;
    if (to.find(from) != std::string::npos) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at)) {
            s.replace(at, from.size(), to);
            at += to.size();
            replaced = true;
        }
    } else {
        // A growing text that no longer fits can never shrink again, so stop
        // there; the round limit guards against replacements that keep
        // recreating what they remove.
        long rounds = 0;
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from)) {
            s.replace(at, from.size(), to);
            replaced = true;
            if (to.size() >= from.size() && s.size() > static_cast<std::size_t>(size - 1))
                return false;
            if (++rounds > 1000000)
                return false;
        }
    }
    if (!replaced || s.size() > static_cast<std::size_t>(size - 1))
        return false;
    std::memcpy(text, s.c_str(), s.size() + 1);
    return true;
}

int compact_path(char* path, int path_size, char* file, int file_size, int limit)
{
    if (!path || !file || path_size < 1 || file_size < 1)
        return -1;
    const void* end = std::memchr(path, '\0', path_size);
    const std::string whole(path, end ? static_cast<const char*>(end) - path : path_size);
    std::string folder, name;
    const std::size_t at = whole.find_last_of("\\/");
    if (at != std::string::npos) {
        folder = whole.substr(0, at);
        name = whole.substr(at + 1);
    } else if (whole.size() >= 2 && whole[1] == ':') {
        folder = whole.substr(0, 2); // a drive without a folder: "C:name"
        name = whole.substr(2);
    } else {
        name = whole;
    }
    const bool fits =
        static_cast<int>(folder.size()) < limit && static_cast<int>(name.size()) < limit;
    if (!fits && limit > 12) {
        if (static_cast<int>(name.size()) > limit)
            name = cut(name, limit);
        folder = compact_folder(folder, limit);
    }
    copy_out(folder, path, path_size);
    copy_out(name, file, file_size);
    return 0;
}

char* lm_copy_text(char* out, std::size_t size, const char* text)
{
    if (!out || size == 0)
        return out;
    std::snprintf(out, size, "%s", text ? text : "");
    return out;
}
