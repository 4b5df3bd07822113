// The columns of a CSV bill of quantities: the header names the import
// recognises (English and Hebrew) and the names the export writes.
#pragma once
#include <QString>

enum CsvColumn {
    CSV_CODE,
    CSV_DESCRIPTION,
    CSV_UNIT,
    CSV_QUANTITY,
    CSV_PRICE,
    CSV_AMOUNT,
    CSV_TYPE,
    CSV_LEVEL,
    CSV_TOTAL,
    CSV_DISCOUNT,
    CSV_NET,
    CSV_LONG_TEXT,
    CSV_COLUMN_COUNT
};

// The column a header cell names (case, surrounding and doubled blanks, a
// trailing ":" and the Hebrew geresh/gershayim forms do not matter), or -1.
int csv_column_of(const QString& header);

// The name the export writes for `column`: English, or Hebrew for a
// right-to-left tender.
QString csv_column_name(int column, bool hebrew);

// Row types of the type column.
enum CsvRowType { CSV_ROW_NONE, CSV_ROW_GROUP, CSV_ROW_ITEM, CSV_ROW_NOTE, CSV_ROW_SUMMARY };

// The row type a type cell names; CSV_ROW_NONE for an empty cell, -1 for a
// word the import does not know.
int csv_row_type_of(const QString& cell);

// The word the export writes for a row type.
QString csv_row_type_name(int type, bool hebrew);

// True when a unit cell says the row is a note ("note", "הערה").
bool csv_is_note_unit(const QString& unit);
