// How every page reads and writes the reader's parameter memory.
//
// A page routine is a list of items run in a fixed order on one ParaRoutine, then Finish:
//
//   ParaRoutine r = Routine();
//   r.Write(ParaWorkMode, WorkModeByte(), "Setup Work Mode Parameter Failed !");
//   r.Write(ParaTimerInterval, EditByte(Edit7), "Setup Timer Interval Parameter Failed !");
//   if (CheckBox30->Checked())
//       r.Write(ParaFlushTime, EditWord(Edit70), "Setup Flush Time Parameter Failed !");
//   r.Finish("Setup Reader Parameter Successfully !", "Setup Reader Parameter Failed !");
//
//   r.Read(ParaTimerInterval, [&](const ParaBytes &v) { ShowNumber(Edit7, v[0]); },
//          "Query Timer Interval Parameter Failed !");
//
// - A failed item logs its own text (none when the text is null) and clears the success flag
//   (ParaFailure::LogOnly keeps the flag); the routine goes on with the next item.
// - A failed read leaves the controls alone: the show step runs only on success.
// - Finish logs exactly one overall line, by the flag.
// - Encoding an edit that does not convert (EditByte, EditWord) raises EConvertError before its
//   item runs; the error leaves the routine, so later items and the overall line never run and
//   the event dispatch shows the error box.
#pragma once

#include "ParaTable.h"
#include "Reader.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QObject;
using TObject = QObject;
class TCheckBox;
class TComboBox;
class TEdit;
class TRadioButton;
class TRadioGroup;

using ParaBytes = std::vector<uint8_t>;

enum class ParaFailure { ClearsFlag, LogOnly };

class ParaRoutine {
public:
    using Log = std::function<void(const QString &)>;

    // log receives the lines; an empty log makes a silent routine.
    ParaRoutine(ReaderHandle handle, Log log) : handle_(handle), log_(std::move(log)) {}

    // Writes the bytes at the entry's address; their count is the length, as a byte.
    bool Write(const ParaEntry &entry, const ParaBytes &bytes, const char *failText = nullptr,
               ParaFailure failure = ParaFailure::ClearsFlag);
    bool Write(const ParaEntry &entry, uint8_t value, const char *failText = nullptr,
               ParaFailure failure = ParaFailure::ClearsFlag) {
        return Write(entry, ParaBytes{value}, failText, failure);
    }
    // Reads the entry's length; on success hands the bytes to show.
    bool Read(const ParaEntry &entry, const std::function<void(const ParaBytes &)> &show,
              const char *failText = nullptr, ParaFailure failure = ParaFailure::ClearsFlag);
    // Another reader call counted as an item (the off-line switch goes through SetOLEnable).
    bool Call(ReaderStatus status, const char *failText = nullptr,
              ParaFailure failure = ParaFailure::ClearsFlag);

    bool Ok() const { return ok_; }
    void Finish(const char *successText, const char *failureText);

    ReaderHandle Handle() const { return handle_; }

private:
    bool Result(ReaderStatus status, const char *failText, ParaFailure failure);

    ReaderHandle handle_;
    Log log_;
    bool ok_ = true;
};

// Value rules shared by the pages.

// An edit's text as a decimal number; EConvertError "'<text>' is not a valid integer value".
int EditNumber(const TEdit *edit);
// The number cut to its low 8 bits: 256 gives 0, 300 gives 44.
uint8_t EditByte(const TEdit *edit);
// Two bytes, high byte first; a value above 65535 goes modulo 65536.
ParaBytes Word16(int value);
ParaBytes EditWord(const TEdit *edit);
// Two bytes read back high byte first, 0 to 65535.
int Word16Value(const ParaBytes &bytes, size_t at = 0);
void ShowNumber(TEdit *edit, int value);

// Setting a box from a read value behaves as the operator's click: a check box that changes
// state runs its click rule, a radio button set to true runs its rule and clears its siblings;
// the same state, or a radio button set to false, runs nothing.
void ShowChecked(TCheckBox *box, bool on);
void ShowChecked(TRadioButton *button, bool on);

// A drop-down list given an index outside its items chooses none (-1). A radio group given an
// index below -1 chooses none, one past its last item the last.
void ShowIndex(TComboBox *combo, int index);
void ShowIndex(TRadioGroup *group, int index);
// Index plus offset taken in 8 bits, so no choice (-1) encodes as offset - 1.
uint8_t IndexByte(const TComboBox *combo, int offset = 0);
uint8_t IndexByte(const TRadioGroup *group, int offset = 0);

// Bit sets of check boxes: each checked box adds its bit; reading sets each box, in order,
// checked exactly when its bit is set.
using BoxBits = std::initializer_list<std::pair<TCheckBox *, uint8_t>>;
uint8_t CheckedBits(BoxBits boxes);
void ShowBits(BoxBits boxes, uint8_t value);
