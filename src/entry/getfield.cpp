// Declaring entry fields: tables, window fields with their controls, deferred
// fields of the record-line editor, and clearing a table.
#include "entry/getfield.h"
#include "entry/texteditor.h"

#include "entry/choicectl.h"
#include "entry/picture.h"
#include "shell/state.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstring>

// The header's aliases (vcalocnt, vcdgt, userlevel, insmode and the rest) are references into this
// one record, so assigning a fresh LmFieldState resets all of them at once.
constinit LmFieldState lm_field_state;

void lm_fields_reset()
{
    // clrgets fails with VCE_NOFIELDS on a table without fields, so it runs only when the default
    // table holds some; the table record itself is freed either way.
    if (vcdgt) {
        if (vcdgt->first)
            clrgets(vcdgt);
        vcfree(vcdgt);
    }
    // The assignment also nulls vcdgt and the text-block hooks, so the install call must follow
    // it, or the reset would wipe anything it stores in the record.
    lm_field_state = LmFieldState{};
    // Text-block fields always load through the text editor.
    lm_texteditor_install();
}

namespace
{

bool valid_table(const GetTable* t)
{
    // tblalloc stamps GETTABLE_MAGIC, and clrgets leaves it in place, so a cleared table still
    // passes this check.
    return t && t->magic == GETTABLE_MAGIC;
}

// The window a declaration names: -1 is the current one, 0 when none is open.
int resolve_wno(int wno)
{
    // Only -1 is resolved; any other number passes through unchecked, even one naming a closed
    // window.
    if (wno == -1)
        return wno_opn > 0 && wisopen(wcurrent) ? wcurrent : 0;
    return wno;
}

TWdoForm* form_of(int wno)
{
    // A window that is not open has no form, and make_memo then creates no control for the field.
    return wisopen(wno) ? winfo[wno].form : nullptr;
}

void resolve_attributes(GetField* f, int active, int inactive)
{
    // VC_DEFAULT takes the window's get attributes when the field's window is open, else the
    // global attrag and attrnag; a field always starts drawn inactive.
    const bool win = wisopen(f->wno);
    f->attrActive = active == VC_DEFAULT
                        ? static_cast<std::int32_t>(win ? winfo[f->wno].agattr : attrag)
                        : active;
    f->attrInactive = inactive == VC_DEFAULT
                          ? static_cast<std::int32_t>(win ? winfo[f->wno].nagattr : attrnag)
                          : inactive;
    f->attr = f->attrInactive;
}

GetField* new_field(GetTable* table)
{
    // vccalloc zero-fills the block, so next, control, ownsMask, scroll and the other pointers
    // start null, false or 0; the field is linked at the tail to keep declaration order.
    auto* f = static_cast<GetField*>(vccalloc(sizeof(GetField)));
    if (!f)
        return nullptr;
    f->magic = GETFIELD_MAGIC;
    if (table->last)
        table->last->next = f;
    else
        table->first = f;
    table->last = f;
    return f;
}

// Buffer, working picture and type of a text, integer or real variable.
// 0, -1 with vcerrno 1, or 1 when flags name no variable kind.
int build_buffers(GetField* f, const char* picture, int flags, int width, bool deferred)
{
    // A deferred text field gets a blank buffer as long as the picture, so "99/99" gives len 5 and
    // a 6-byte block of five blanks and a NUL. An immediate one copies the variable's string, and
    // a null variable gives an empty buffer.
    if (flags & GF_TEXT) {
        if (deferred) {
            f->len = picture ? static_cast<int>(std::strlen(picture)) : 0;
            f->buf = static_cast<char*>(vccalloc(f->len + 1));
            if (!f->buf)
                return -1;
            blankfill(f->buf, f->len + 1);
        } else {
            f->buf =
                vcstrdup(static_cast<const char*>(f->var) ? static_cast<const char*>(f->var) : "");
            if (!f->buf)
                return -1;
            f->len = static_cast<int>(std::strlen(f->buf));
        }
        if (picture) {
            f->mask = const_cast<char*>(picture);
        } else {
            // Without a picture, the mask is one 'x' per buffer character and is owned, so clrgets
            // frees it.
            f->mask = static_cast<char*>(vccalloc(f->len + 1));
            if (!f->mask)
                return -1;
            std::memset(f->mask, 'x', f->len);
            f->ownsMask = true;
        }
        f->type = fieldtype(f->mask);
        if (f->type == GT_NUMERIC) {
            // The number editor reshapes its working picture: never the caller's.
            if (!f->ownsMask && !(f->mask = vcstrdup(picture)))
                return -1;
            f->ownsMask = true;
            // basePicture keeps a separate copy, so the working mask can later be reset from it.
            if (!(f->basePicture = vcstrdup(f->mask)))
                return -1;
        }
        // Only a positive width narrows the display. With len 10, mask 8 and width 5, dispWidth
        // ends as 5.
        f->dispWidth = std::min(f->len, static_cast<int>(std::strlen(f->mask)));
        if (width != -1 && width > 0)
            f->dispWidth = std::min<int>(f->dispWidth, width);
        return 0;
    }
    if (flags & (GF_INTEGER | GF_REAL)) {
        const int kind = flags & (GF_INTEGER | GF_REAL);
        const int len = numfieldlen(picture, kind);
        f->len = len;
        f->buf = static_cast<char*>(vccalloc(len + 1));
        f->mask = static_cast<char*>(vccalloc(len + 1));
        f->basePicture = static_cast<char*>(vccalloc(len + 1));
        if (!f->buf || !f->mask || !f->basePicture)
            return -1;
        f->ownsMask = true;
        // Without a value to format, the buffer is blank and the mask copies len characters of the
        // picture, or is all '#' when there is no picture.
        if (deferred || !f->var) {
            blankfill(f->buf, len + 1);
            if (picture && *picture)
                std::memcpy(f->mask, picture, len);
            else
                std::memset(f->mask, '#', len);
        } else {
            numsetup(f->var, picture, f->buf, f->mask, kind);
        }
        std::memcpy(f->basePicture, f->mask, len);
        f->type = fieldtype(f->mask);
        // An immediate numeric field gets dispWidth 99; a deferred one shows its whole length.
        f->dispWidth = deferred ? len : 99;
        return 0;
    }
    // No kind flag: nothing is allocated, and the callers treat the field as a text block.
    return 1;
}

// The control of a window field: a TVcMemo at the field's cell.
void make_memo(GetField* f, GetTable* table)
{
    TWdoForm* form = form_of(f->wno);
    if (!form)
        return;
    auto* memo = new TVcMemo(form, f, table);
    f->control = memo;
    // When the memo goes first, the field loses its pointer instead of keeping a dead one; clrgets
    // disconnects this before freeing the field.
    QObject::connect(memo, &QObject::destroyed, [f]() { f->control = nullptr; });
    form->AddToErase(memo);
    const int mlen = static_cast<int>(std::strlen(f->mask));
    // The memo spans the width argument when it is positive and shorter than the mask, else the
    // whole mask.
    const int n = f->width > 0 && f->width < mlen ? f->width : mlen;
    float scale = lm_state && lm_state->scale > 0 ? lm_state->scale : 1.0f;
    // The extra width e shrinks with scale (1 when there is no positive scale). At scale 1, n=8
    // gives e=0.55 and w=(8.55*cw+0.5) truncated; n=5 gives e=1.1, so w≈6.1*cw. At scale 2 the
    // short case starts below 4 characters, with e=1.45 halved.
    const float e = n >= 8 / scale ? 0.55f : (static_cast<int>(scale) - 1) * 0.35f + 1.1f;
    const float cw = form->CharWidth;
    const float ch = form->CharHeight;
    const int w = static_cast<int>((n + e / scale) * cw + 0.5f);
    const int h = static_cast<int>(ch + 4);
    memo->setGeometry(static_cast<int>(f->col * cw) + form->LabelLeft,
                      static_cast<int>(f->row * ch + form->LabelTop), w, h);
    if (std::strstr(f->mask, "99/9999")) {
        // Dates in a fixed pitch, as small as needed to fit the memo.
        QFont font = form->font();
        font.setFamily(lm_face_name("Courier New"));
        font.setFixedPitch(true);
        const int inner = w - 2 * memo->frameWidth();
        // Shrinks the font one pixel or point at a time until a line fits the cell height and n
        // zeros fit the inner width less 3, stopping at size 5 even if it still does not fit.
        for (;;) {
            QFontMetrics fm(font);
            const int size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
            const bool fits =
                fm.height() <= ch && fm.horizontalAdvance(QString(n, '0')) < inner - 3;
            if (fits || size <= 5)
                break;
            if (font.pixelSize() > 0)
                font.setPixelSize(size - 1);
            else
                font.setPointSize(size - 1);
        }
        memo->setFont(font);
    }
    memo->RightAligned = f->type == GT_NUMERIC || f->type == GT_RTL;
    // The memo stays hidden only on a form that is visible but disabled.
    if (!(form->isVisible() && !form->isEnabled()))
        memo->show();
}

} // namespace

int fieldtype(const char* mask)
{
    // The first '#' or 'h' from the left decides, so "h#" is right-to-left and "#h" numeric; a
    // null or empty mask is a template.
    for (const char* c = mask; c && *c; ++c) {
        if (*c == '#')
            return GT_NUMERIC;
        if (*c == 'h')
            return GT_RTL;
    }
    return GT_TEMPLATE;
}

bool isinputpos(char c)
{
    // The explicit NUL test is needed because strchr would match the string's own terminator.
    return c != '\0' && std::strchr("9AaXxHh#", c) != nullptr;
}

bool fieldcanedit(const GetField* f)
{
    const int level = f->flags & GF_LEVEL;
    // Tens digits are compared for editing, units for viewing. With level 23 and userlevel 31,
    // editing is allowed (3 ≥ 2) but viewing is not (1 < 3).
    return userlevel / 10 >= level / 10;
}

bool fieldcansee(const GetField* f)
{
    const int level = f->flags & GF_LEVEL;
    return userlevel % 10 >= level % 10;
}

GetTable* tblalloc(const char* name)
{
    auto* t = static_cast<GetTable*>(vccalloc(sizeof(GetTable)));
    if (!t)
        return nullptr;
    // Copying at most 31 characters into the zero-filled record always leaves a terminating NUL.
    if (name)
        std::strncpy(t->name, name, sizeof t->name - 1);
    t->magic = GETTABLE_MAGIC;
    return t;
}

int clrgets(GetTable* table)
{
    if (!valid_table(table)) {
        vcerrno = VCE_BADTABLE;
        return -1;
    }
    if (!table->first) {
        vcerrno = VCE_NOFIELDS;
        return -1;
    }
    GetField* f = table->first;
    while (f) {
        GetField* next = f->next;
        // A text block's buffer is not freed here.
        if (f->type != GT_TEXTBLOCK)
            vcfree(f->buf);
        // A mask that is not owned is the caller's picture or the text editor's state, so it is
        // left alone.
        if (f->ownsMask)
            vcfree(f->mask);
        vcfree(f->basePicture);
        vcfree(f->dispBuf);
        delete f->listControl;
        // The memo survives the field, so the destroyed handler, which writes into the field, is
        // cut first; otherwise it would write into freed memory.
        if (qobject_cast<TVcMemo*>(f->control)) {
            // The memo stays on its form with its last text until the window
            // goes, but no longer knows the field.
            QObject::disconnect(f->control, &QObject::destroyed, nullptr, nullptr);
            if (auto* memo = qobject_cast<TVcMemo*>(f->control)) {
                memo->Field = nullptr;
                memo->Table = nullptr;
                memo->setCaret(-1, false);
            }
        }
        // Clearing the magic makes a stale pointer to the freed field fail a GETFIELD_MAGIC test.
        f->magic = 0;
        vcfree(f);
        f = next;
    }
    // Every table pointer is cleared; the name, magic and counters stay.
    table->first = table->last = table->current = nullptr;
    table->start = table->target = nullptr;
    return 0;
}

namespace
{

// A new field at the end of table with the declaration's arguments; null
// (vcerrno set) when the table is not one or memory runs out.
GetField* declare(GetTable* table, int wno, int row, int col, void* var, const char* picture,
                  GetValid valid, const char* message, const char* help, int width, int flags,
                  ChoiceList* choices, GetHook preHook, GetHook postHook)
{
    if (!valid_table(table)) {
        vcerrno = VCE_BADTABLE;
        return nullptr;
    }
    // declare only records the arguments; buffers, attributes and the control are left to the
    // caller.
    GetField* f = new_field(table);
    if (!f)
        return nullptr;
    f->wno = resolve_wno(wno);
    f->row = row;
    f->col = col;
    f->var = var;
    f->picture = picture;
    f->message = message;
    f->help = help;
    f->valid = valid;
    f->width = width;
    f->flags = flags;
    f->choices = choices;
    f->preHook = preHook;
    f->postHook = postHook;
    return f;
}

// Declares a window field (grid null) or a grid-cell field.
int add_field(TVcCustomGrid* grid, GetTable* table, int wno, int row, int col, void* var,
              const char* picture, GetValid valid, const char* message, const char* help,
              int attrActive, int attrInactive, int width, int flags, ChoiceList* choices,
              GetHook preHook, GetHook postHook)
{
    if (!table) {
        // A null table means the default table, allocated on first use and kept in vcdgt.
        if (!vcdgt && !(vcdgt = tblalloc(nullptr)))
            return -1;
        table = vcdgt;
    }
    GetField* f = declare(table, wno, row, col, var, picture, valid, message, help, width, flags,
                          choices, preHook, postHook);
    if (!f)
        return -1;
    const int rc = build_buffers(f, picture, flags, width, false);
    // A failed allocation leaves the partly built field linked in the table.
    if (rc < 0)
        return -1;
    if (rc > 0) {
        f->type = GT_TEXTBLOCK;
        if (!grid)
            return -1;
        // A text block of a grid: the picture is the text editor's state.
        resolve_attributes(f, attrActive, attrInactive);
        f->control = grid;
        // For a grid text block the picture is the text editor's state, not a template, and
        // dispWidth 1 stands for a single cell.
        f->mask = const_cast<char*>(picture);
        f->dispWidth = 1;
        if (vctextblockload)
            vctextblockload(f);
        return 0;
    }
    resolve_attributes(f, attrActive, attrInactive);
    // The display buffer holds one character per mask character plus the NUL.
    f->dispBuf = static_cast<char*>(vccalloc(std::strlen(f->mask) + 1));
    if (!f->dispBuf)
        return -1;
    if (grid)
        f->control = grid;
    else
        make_memo(f, table);
    // A list control is made only when the field got a control, which a field on a closed window
    // lacks.
    if (choices && f->control)
        choicectl_create(f);
    if (f->type == GT_RTL)
        f->scroll = std::max(0, std::min<int>(f->len, static_cast<int>(std::strlen(f->mask))) -
                                    f->dispWidth);
    showfield(f);
    return 0;
}

} // namespace

bool fieldingrid(const GetField* f)
{
    return f && f->control && isvcgrid(f->control);
}

int addget(GetTable* table, int wno, int row, int col, void* var, const char* picture,
           GetValid valid, const char* message, const char* help, int attrActive, int attrInactive,
           int width, int flags, ChoiceList* choices, GetHook preHook, GetHook postHook)
{
    return add_field(nullptr, table, wno, row, col, var, picture, valid, message, help, attrActive,
                     attrInactive, width, flags, choices, preHook, postHook);
}

int addgridget(TVcCustomGrid* grid, GetTable* table, int wno, int row, int col, void* var,
               const char* picture, GetValid valid, const char* message, const char* help,
               int attrActive, int attrInactive, int width, int flags, ChoiceList* choices,
               GetHook preHook, GetHook postHook)
{
    // A null grid is rejected rather than turning the call into a window field.
    if (!grid) {
        vcerrno = VCE_BADTABLE;
        return -1;
    }
    return add_field(grid, table, wno, row, col, var, picture, valid, message, help, attrActive,
                     attrInactive, width, flags, choices, preHook, postHook);
}

int atget(int row, int col, void* var, const char* picture, GetValid valid, const char* message,
          const char* help, int attrActive, int attrInactive, int width, int flags,
          ChoiceList* choices)
{
    // A null table and window -1 place the field in the default table on the current window.
    return addget(nullptr, -1, row, col, var, picture, valid, message, help, attrActive,
                  attrInactive, width, flags, choices, nullptr, nullptr);
}

GetTable* lmaget(GetTable* table, int wno, int row, int col, void* var, const char* picture,
                 GetValid valid, const char* message, const char* help, int attrActive,
                 int attrInactive, int width, int flags, ChoiceList* choices, GetHook preHook,
                 GetHook postHook, void* editorState)
{
    // Unlike addget, a null table gets a new table, not the default one, and the caller receives
    // it.
    if (!table && !(table = tblalloc(nullptr)))
        return nullptr;
    GetField* f = declare(table, wno, row, col, var, picture, valid, message, help, width, flags,
                          choices, preHook, postHook);
    if (!f)
        return nullptr;
    resolve_attributes(f, attrActive, attrInactive);
    if (flags & (GF_TEXT | GF_INTEGER | GF_REAL)) {
        if (build_buffers(f, picture, flags, width, true) < 0)
            return nullptr;
        // A deferred numeric field always shows its whole length, whatever width was given.
        if (f->type == GT_NUMERIC)
            f->dispWidth = f->len;
        f->dispBuf = static_cast<char*>(vccalloc(std::strlen(f->mask) + 1));
        if (!f->dispBuf)
            return nullptr;
    } else if (flags & GF_TEXTBLOCK) {
        // The text editor's state stands in the mask; its set-up is the
        // text editor's own.
        f->type = GT_TEXTBLOCK;
        // A text block gets no buffer here; its mask is the editor state passed in. Flags naming
        // no kind leave the field without buffers.
        f->mask = static_cast<char*>(editorState);
        f->dispWidth = 1;
    }
    return table;
}
