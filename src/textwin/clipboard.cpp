// Clipboard transfer of stored texts on QClipboard. Named formats travel as
// MIME types of their own; the owner window's class travels with the data
// so that any instance of the program can tell who put it.
#include "textwin/clipboard.h"

#include "shell/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// The MIME type of LM_CF_TEXT; put_main stores plain text through setText, which also lands under
// this type.
const char* const plain_mime = "text/plain";
// Carries the Qt class name of the owner widget, which IsClipboardEmpty compares with the caller's
// class name.
const char* const owner_mime = "application/x-lm-owner";

// Named formats are numbered from here in order of registration: the first name gets 0xC000, the
// second 0xC001. So format - first_named indexes `named`, and LM_CF_TEXT (1) can never collide
// with a named number.
constexpr unsigned first_named = 0xC000;
constexpr int max_named = 16;

struct NamedFormat {
    std::string name;
    std::string mime;
};
// Entries are only appended, never removed, so a number once handed out keeps its name and MIME
// type for the life of the process.
NamedFormat named[max_named];
int named_count = 0;

// Null when the application object is not a QGuiApplication, so every public function returns its
// failure value instead of asking for a clipboard that does not exist.
QClipboard* clipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

bool is_lm_text(unsigned format)
{
    // The lookup registers "LM_TEXT" on first use. The format != 0 test stops the 0 that a full
    // table returns from matching a 0 argument.
    return format != 0 && format == lm_clipboard_format("LM_TEXT");
}

int text_length(const char* text, int length)
{
    // A negative length means the text runs to its NUL.
    if (length < 0)
        return static_cast<int>(std::strlen(text));
    return length;
}

// The main block: "H"/"E" and the bytes for LM_TEXT, else the bytes; NUL.
QByteArray main_block(const char* text, int length, unsigned format, int direction)
{
    // For "abc" in direction 1 under LM_TEXT, the block is "Habc" plus NUL, 5 bytes; FromClipboard
    // reads the prefix back to decide whether to reverse.
    QByteArray block;
    if (is_lm_text(format))
        block.append(direction != 0 ? 'H' : 'E');
    block.append(text, length);
    block.append('\0');
    return block;
}

// Puts a main block on `data`: plain-format bytes are Windows-1255 text.
bool put_main(QMimeData* data, const QByteArray& block, unsigned format)
{
    if (format == LM_CF_TEXT) {
        // The plain format ignores the block's size: decoding stops at the first NUL, so bytes
        // after an embedded NUL are not put.
        const char* bytes = block.constData();
        std::u16string text = lm_cp1255_decode(std::string_view(bytes, std::strlen(bytes)));
        data->setText(QString::fromStdU16String(text));
        return true;
    }
    // Named formats keep the raw block with its terminator; a number with no MIME type fails the
    // put.
    const char* mime = lm_clipboard_mime(format);
    if (!mime)
        return false;
    data->setData(QString::fromLatin1(mime), block);
    return true;
}

char* malloc_copy(const char* bytes, std::size_t n)
{
    // One byte more than n, so the copy is always NUL-terminated; the caller frees it with
    // std::free.
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, bytes, n);
    p[n] = 0;
    return p;
}

} // namespace

unsigned lm_clipboard_format(const char* name)
{
    if (!name || !*name)
        return 0;
    for (int i = 0; i < named_count; ++i)
        if (named[i].name == name)
            return first_named + i;
    // A full table gives 0, which lm_clipboard_mime turns into null, so puts under that number
    // fail.
    if (named_count == max_named)
        return 0;
    // The MIME type is built from the name: '_' becomes '-', capitals become small letters and
    // other bytes stay, so "LM_TEXT" gives "application/x-lm-text".
    std::string mime = "application/x-";
    for (const char* p = name; *p; ++p) {
        char c = *p;
        if (c == '_')
            c = '-';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        mime.push_back(c);
    }
    named[named_count] = {name, mime};
    return first_named + named_count++;
}

const char* lm_clipboard_mime(unsigned format)
{
    if (format == LM_CF_TEXT)
        return plain_mime;
    // Covers 0 and every number not yet registered.
    if (format < first_named || format >= first_named + static_cast<unsigned>(named_count))
        return nullptr;
    return named[format - first_named].mime.c_str();
}

bool DataToClipboard(QWidget* owner, const char* text, int length, unsigned format, int direction)
{
    QClipboard* cb = clipboard();
    if (!cb || !text)
        return false;
    const int n = text_length(text, length);
    auto* data = new QMimeData;
    if (format != LM_CF_TEXT) {
        // The plain text other programs read. The main block keeps all n
        // bytes even when a tail gap makes the plain text shorter.
        std::u16string wide;
        // If the conversion fails there is no plain text, but the named block is still put.
        if (PrepWinStringX(text, n, direction, nullptr, &wide) == 0)
            data->setText(QString::fromStdU16String(wide));
    }
    // Only a format number with no MIME type fails here; the new data are deleted, so the
    // clipboard keeps what it had.
    if (!put_main(data, main_block(text, n, format, direction), format)) {
        delete data;
        return false;
    }
    if (owner)
        data->setData(QString::fromLatin1(owner_mime), owner->metaObject()->className());
    // setMimeData takes ownership of data and replaces every format the clipboard held.
    cb->setMimeData(data);
    return true;
}

bool DataToClipboard_ToPricoraOnly(QWidget* owner, char* text, int length, unsigned format,
                                   int direction)
{
    (void)owner; // the clipboard is not emptied, so its owner stays
    QClipboard* cb = clipboard();
    if (!cb || !text)
        return false;
    const int n = text_length(text, length);
    // This is done on the caller's buffer before the block is built, so both the clipboard and the
    // caller see byte 8 in place of each blank.
    if (is_lm_text(format))
        std::replace(text, text + n, ' ', '\b');
    auto* data = new QMimeData;
    // Copies every existing format, the owner marker among them, because setMimeData replaces the
    // whole content; put_main then overwrites any copied entry of the same format.
    if (const QMimeData* old = cb->mimeData())
        for (const QString& f : old->formats())
            data->setData(f, old->data(f));
    if (!put_main(data, main_block(text, n, format, direction), format)) {
        delete data;
        return false;
    }
    cb->setMimeData(data);
    return true;
}

bool FromClipboard(QWidget* owner, char** result, int* size, unsigned format, int direction)
{
    (void)owner;
    QClipboard* cb = clipboard();
    if (!cb || !result || !size)
        return false;
    *result = nullptr;
    *size = 0;
    const QMimeData* data = cb->mimeData();
    // No data at all counts as success, with nothing taken.
    if (!data)
        return true;

    if (format == LM_CF_TEXT) {
        if (!data->hasText())
            return true;
        std::u16string wide = data->text().toStdU16String();
        std::string ansi = lm_cp1255_encode(wide);
        // Drops everything from the first NUL on, so *size is the string length plus one.
        ansi.resize(std::strlen(ansi.c_str()));
        *result = malloc_copy(ansi.data(), ansi.size());
        *size = *result ? static_cast<int>(ansi.size() + 1) : 0;
        return true;
    }

    const char* mime = lm_clipboard_mime(format);
    const bool lm_text = is_lm_text(format);
    QByteArray block;
    if (mime)
        block = data->data(QString::fromLatin1(mime));
    // An empty block, from an absent format or an unknown number, falls through to the plain text.
    if (!block.isEmpty()) {
        const int skip = lm_text ? 1 : 0;
        const char* bytes = block.constData() + skip;
        // n stops at the first NUL after the prefix, or at the block's end. *size below is the
        // whole block: "Habc" plus NUL gives 5, while the copy holds 3 bytes.
        std::size_t n = std::find(bytes, block.constData() + block.size(), '\0') - bytes;
        char* copy = malloc_copy(bytes, n);
        // A failed allocation still returns true, with a null result.
        if (!copy)
            return true;
        if (lm_text) {
            const char prefix = block.at(0);
            // 'E' was written for direction 0 and 'H' for any other direction, so the bytes are
            // reversed when the reader's direction is on the other side.
            if ((prefix == 'E' && direction != 0) || (prefix == 'H' && direction == 0))
                std::reverse(copy, copy + n);
        }
        *result = copy;
        *size = static_cast<int>(block.size());
        return true;
    }

    // Fallback: the plain text of another program, turned into the stored form.
    if (!data->hasText())
        return true;
    const QString text = data->text();
    const std::size_t units = static_cast<std::size_t>(text.size());
    // A UTF-16 buffer holding the text plus a terminator; *size then counts 2 bytes per unit, so
    // "ab" gives 6.
    auto* wide = static_cast<char16_t*>(std::malloc((units + 1) * sizeof(char16_t)));
    if (!wide)
        return true;
    std::memcpy(wide, text.utf16(), units * sizeof(char16_t));
    wide[units] = 0;
    // A nonzero result frees the buffer and leaves *result null, while the function still returns
    // true.
    if (PrepDosString(wide, direction, 1, "\r\n", lm_text ? '\b' : ' ') != 0) {
        std::free(wide);
        return true;
    }
    *result = reinterpret_cast<char*>(wide);
    *size = static_cast<int>((units + 1) * sizeof(char16_t));
    return true;
}

bool IsClipboardEmpty(const char* class_name)
{
    QClipboard* cb = clipboard();
    if (!cb || !class_name)
        return true;
    const QMimeData* data = cb->mimeData();
    // Data with no owner marker, including data put by other programs, count as empty.
    if (!data || !data->hasFormat(QString::fromLatin1(owner_mime)))
        return true;
    return data->data(QString::fromLatin1(owner_mime)) != QByteArray(class_name);
}
