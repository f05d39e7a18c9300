// The Excel 97-2003 format, BIFF8: a stream of records, first the workbook's own and then each sheet's.

#include "support/error.h"
#include "support/workbook/compound_file.h"
#include "support/workbook/sheet_builder.h"

#include <bit>

namespace {

// Any other record number still converts to this type and is passed over by the default branches.
enum class RecordType : quint16 {
    Formula = 0x0006,
    End = 0x000A,
    DateSystem = 0x0022,
    Password = 0x002F,
    Continue = 0x003C,
    SheetEntry = 0x0085,
    PackedNumbers = 0x00BD,
    RichText = 0x00D6,
    Style = 0x00E0,
    SharedStrings = 0x00FC,
    SharedString = 0x00FD,
    Number = 0x0203,
    Text = 0x0204,
    BooleanOrError = 0x0205,
    FormulaText = 0x0207,
    PackedNumber = 0x027E,
    NumberFormat = 0x041E,
    Begin = 0x0809,
};

[[noreturn]] void fail_encrypted()
{
    throw Error("工作簿已加密，请先取消密码");
}

[[noreturn]] void fail_too_old()
{
    throw Error("不支持 Excel 97 之前的格式，请另存为 xlsx");
}

/// One record with the Continue records that follow it, read from front to back.
class Record {
public:
    /// Moves `offset` past them.
    Record(const QByteArray& stream, qint64& offset) : type(RecordType(u16_at(stream, offset)))
    {
        // A record is a two-byte type, a two-byte size and then that many bytes. The look-ahead
        // for a Continue spares the End, which may be the last record of the stream: reading a
        // type after it would fail.
        do {
            const int size = u16_at(stream, offset + 2);
            if (offset + 4 + size > stream.size())
                fail_damaged_workbook();
            _bytes.append(stream.constData() + offset + 4, size);
            // Kept for text(), which must know where a string was cut. The ends are appended in
            // rising order, as its binary search needs.
            _piece_ends.push_back(_bytes.size());
            offset += 4 + size;
        } while (type != RecordType::End && RecordType(u16_at(stream, offset)) == RecordType::Continue);
    }

    qint64 remaining() const { return _bytes.size() - _position; }

    /// Returns where the skipped bytes start.
    qint64 skip(qint64 count)
    {
        if (count > remaining())
            fail_damaged_workbook();
        return std::exchange(_position, _position + count);
    }

    quint8 u8() { return quint8(_bytes.at(int(skip(1)))); }
    quint16 u16() { return u16_at(_bytes, skip(2)); }
    quint32 u32() { return u32_at(_bytes, skip(4)); }

    quint64 u64()
    {
        // Read in a statement of its own, because two u32() calls within one expression could run
        // in either order and swap the halves.
        const quint64 low = u32();
        return low | quint64(u32()) << 32;
    }

    QString text()
    {
        constexpr quint8 WIDE = 1, HAS_GUIDE = 4, HAS_RUNS = 8;
        // The count, the flags and the two optional sizes stand before the characters, but the
        // bytes that the sizes measure come after them. They must be skipped at the end, or the
        // next string of the same record would start in the wrong place.
        const int length = u16();
        quint8 flags = u8();
        const qint64 run_bytes = flags & HAS_RUNS ? 4 * u16() : 0;
        const qint64 guide_bytes = flags & HAS_GUIDE ? u32() : 0;
        QString result;
        while (result.size() < length) {
            // Characters that go on in the next piece say again how wide they are.
            if (std::ranges::binary_search(_piece_ends, _position))
                flags = u8();
            result += QChar(flags & WIDE ? u16() : u8());
        }
        skip(run_bytes + guide_bytes);
        return result;
    }

    // Set before the constructor's loop moves `offset`, so it is the type of the first record and
    // not of a Continue.
    const RecordType type;

private:
    QByteArray _bytes;
    std::vector<qint64> _piece_ends;
    qint64 _position = 0;
};

/// Calls `take` for each record between the Begin at `offset` and its End, but not for embedded charts.
template <typename Take>
void read_records(const QByteArray& stream, qint64 offset, Take take)
{
    // The temporary record also moves `offset` past the Begin, which is why the depth starts at 1.
    if (Record(stream, offset).type != RecordType::Begin)
        fail_damaged_workbook();
    // Records of a nested Begin and End pair are read but dropped. If the stream stops before the
    // matching End, the next Record fails on its type.
    for (int depth = 1; depth > 0;) {
        Record record(stream, offset);
        if (record.type == RecordType::Begin)
            ++depth;
        else if (record.type == RecordType::End)
            --depth;
        else if (depth == 1)
            take(record);
    }
}

/// Returns where the first worksheet's records start.
qint64 read_workbook_records(const QByteArray& stream, SheetBuilder& sheet)
{
    constexpr int VERSION_OFFSET = 4, BIFF8 = 0x0600;
    // The first record's type and size take four bytes, so this is the first field of its content.
    // It is checked before any record is parsed.
    if (u16_at(stream, VERSION_OFFSET) != BIFF8)
        fail_too_old();

    std::optional<qint64> first_sheet;
    bool has_hidden_worksheet = false;
    read_records(stream, 0, [&](Record& record) {
        switch (record.type) {
        case RecordType::Password:
            // Does not return, so the case needs no break.
            fail_encrypted();
        case RecordType::DateSystem:
            if (record.u16() != 0)
                sheet.use_1904_dates();
            break;
        case RecordType::NumberFormat: {
            const int id = record.u16();
            sheet.add_number_format(id, record.text());
            break;
        }
        case RecordType::Style:
            record.skip(2); // the font
            // Every style must be added, even one with a plain format, because cells refer to a
            // style by its position.
            sheet.add_style(record.u16());
            break;
        case RecordType::SheetEntry: {
            const qint64 start = record.u32();
            const quint16 kind = record.u16();
            // The high byte tells a chart, the low one a hidden sheet, where office templates keep their
            // lists.
            const bool is_worksheet = kind >> 8 == 0, is_shown = (kind & 3) == 0;
            if (is_worksheet && is_shown && !first_sheet)
                first_sheet = start;
            // Serves only to choose between the two messages below.
            has_hidden_worksheet = has_hidden_worksheet || (is_worksheet && !is_shown);
            break;
        }
        case RecordType::SharedStrings:
            record.skip(4); // how often they are used
            // If the count promises more strings than there are bytes, the loop just ends. A cell
            // that refers to one of the absent strings then fails in set_shared_string().
            for (quint32 left = record.u32(); left > 0 && record.remaining() > 0; --left)
                sheet.add_shared_string(record.text());
            break;
        default:
            break;
        }
    });
    if (!first_sheet)
        throw Error(has_hidden_worksheet ? "工作簿中没有可见的工作表" : "工作簿中没有工作表");
    return *first_sheet;
}

/// Thirty bits of an integer or of a double, possibly in hundredths.
double unpack_number(quint32 packed)
{
    // Bit 1 marks an integer, bit 0 hundredths. 49383 is 12345 * 4 + 3, so it gives 12345 and then
    // 123.45. The shift is made on a signed number to keep a minus sign. Without bit 1, the thirty
    // bits are the top of a double whose other bits are zero: 0x3FF00000 gives 1.0.
    const double number =
        packed & 2 ? double(qint32(packed) >> 2) : std::bit_cast<double>(quint64(packed & ~3U) << 32);
    return packed & 1 ? number / 100 : number;
}

struct Place {
    explicit Place(Record& record) : row(record.u16()), column(record.u16()), style(record.u16()) {}

    // Members are initialized in the order of their declaration, and each one takes the next two
    // bytes of the record. These three must therefore stay in the order of the file.
    int row;
    int column;
    int style;
};

QString error_name(quint8 code)
{
    const QHash<int, QString> names = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
                                       {0x17, "#REF!"},  {0x1D, "#NAME?"},  {0x24, "#NUM!"}};
    // A code that is not listed reads as #N/A.
    return names.value(code, "#N/A");
}

/// Stores the formula's cached result, or returns true if it is a text, which follows in its own record.
bool read_formula(Record& record, const Place& at, SheetBuilder& sheet)
{
    constexpr quint64 NOT_A_NUMBER = 0xFFFF;
    constexpr quint8 TEXT = 0, BOOLEAN = 1, FAILED = 2;
    const quint64 result = record.u64();
    // With the top 16 bits all set, the result is no number: its lowest byte tells the kind and
    // its third byte the value. 0xFFFF000000010001 is thus the boolean TRUE. A kind other than the
    // three named here stores no cell.
    if (result >> 48 != NOT_A_NUMBER) {
        sheet.set_number(at.row, at.column, std::bit_cast<double>(result), at.style);
        return false;
    }
    if (quint8(result) == BOOLEAN)
        sheet.set_boolean(at.row, at.column, quint8(result >> 16) != 0);
    if (quint8(result) == FAILED)
        sheet.set_text(at.row, at.column, error_name(quint8(result >> 16)));
    return quint8(result) == TEXT;
}

void read_sheet_records(const QByteArray& stream, qint64 start, SheetBuilder& sheet)
{
    // Lives across records, since the text of a formula arrives in a later record that does not
    // name its cell.
    std::optional<Place> awaiting_text;
    read_records(stream, start, [&](Record& record) {
        switch (record.type) {
        case RecordType::SharedString: {
            const Place at(record);
            return sheet.set_shared_string(at.row, at.column, record.u32());
        }
        case RecordType::Text:
        case RecordType::RichText: {
            const Place at(record);
            return sheet.set_text(at.row, at.column, record.text());
        }
        case RecordType::Number: {
            const Place at(record);
            return sheet.set_number(at.row, at.column, std::bit_cast<double>(record.u64()), at.style);
        }
        case RecordType::PackedNumber:
        case RecordType::PackedNumbers:
            // Each number is followed by the next one's style, the last by a column number or nothing.
            for (Place at(record); record.remaining() >= 4; ++at.column) {
                sheet.set_number(at.row, at.column, unpack_number(record.u32()), at.style);
                // Two packed numbers take 18 bytes: 6 for the place, 4 for a number, 2 for a
                // style, 4 for a number and 2 for the last column. That column is read here as a
                // style, but nothing remains after it, so the loop ends before it is used.
                at.style = record.remaining() > 0 ? record.u16() : 0;
            }
            return;
        case RecordType::BooleanOrError: {
            const Place at(record);
            // The value precedes the flag that tells what it means, so both are read before either
            // is used.
            const quint8 value = record.u8();
            const bool is_error = record.u8() != 0;
            return is_error ? sheet.set_text(at.row, at.column, error_name(value))
                            : sheet.set_boolean(at.row, at.column, value != 0);
        }
        case RecordType::Formula: {
            const Place at(record);
            // Each formula replaces or clears the waiting place, so a text cannot land in the cell
            // of an earlier formula.
            awaiting_text = read_formula(record, at, sheet) ? std::optional(at) : std::nullopt;
            return;
        }
        case RecordType::FormulaText:
            if (awaiting_text)
                sheet.set_text(awaiting_text->row, awaiting_text->column, record.text());
            return;
        default:
            return;
        }
    });
}

} // namespace

void read_xls(const QByteArray& file, SheetBuilder& sheet)
{
    const CompoundFile container(file);
    // The workbook's records are read while the arguments are evaluated, before any cell. The
    // builder thus knows the date system, formats, styles and shared strings by the time cells
    // refer to them.
    if (const auto stream = container.stream("Workbook"))
        return read_sheet_records(*stream, read_workbook_records(*stream, sheet), sheet);
    if (container.stream("EncryptedPackage")) // an .xlsx under a password
        fail_encrypted();
    // Looked for only once there is no "Workbook", so a file that holds both streams is read from
    // the newer one.
    if (container.stream("Book"))
        fail_too_old();
    throw Error("不是 Excel 工作簿");
}
