// A real text window, a field table over it and the key reader's type-ahead
// queue for driving entry fields key by key, with a snapshot of a field
// taken while its editor waits for the next key.
#pragma once
#include "entry/getfield.h"
#include "entry/readgets.h"

#include <functional>
#include <initializer_list>
#include <string>

class TVcMemo;

namespace entrytest
{

// A key that, read from the queue, records a snapshot of the table's current
// field and then acts as the accept key.
enum : int { K_LOOK = 0x7FF0 };

struct Look {
    bool taken = false;
    std::string buf;   // the field's buffer
    std::string shown; // the control's text (stored form)
    int caret = -1;    // caret index in the control
    bool caretInsert = false;
    int curPos = -1;
    bool hebrewLayout = false;
    int bells = 0;
};

// Which fields a read entered (as the digits of their positions, from 1),
// how often each was validated, and how many refusals each still has to
// give. `the_table` names the table whose fields are counted.
extern GetTable* the_table;
extern std::string visits;
extern int validated[8];
extern int refusals[8];
// Position of a field in the_table, from 0; -1 when it is not there.
int index_of(const GetField* f);
// A pre-hook that records the visit and a validation that counts and refuses.
int pre(GetTable* t);
int valid(char*, GetTable* t);

// The clipboard's text in `format`, or "<none>".
std::string clipboard(unsigned format);

// Blanks written as "_" in tables.
std::string b(const char* s);
std::string u(const std::string& s);

class Fixture
{
  public:
    // edition 1 English, 0 Hebrew.
    void open(int edition);
    void close();

    // Keys and typed characters into the type-ahead queue.
    void keys(std::initializer_list<int> list);
    void type(const std::string& text);

    // The field's control.
    static TVcMemo* memo(const GetField* f);
    static std::string shown(const GetField* f);

    int wno = 0;
    GetTable* table = nullptr;
    Look look;
    // Called from the key reader whenever the queue has run dry; the default
    // fails the test and aborts the read.
    std::function<bool()> onEmpty;
    int emptyCalls = 0;
};

// The fixture of the running test (for the key reader's callbacks).
Fixture* current();

} // namespace entrytest
