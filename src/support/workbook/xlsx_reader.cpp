#include "support/error.h"
#include "support/text.h"
#include "support/workbook/sheet_builder.h"
#include "support/workbook/xml_part.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <charconv>

namespace {

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

int to_int(std::string_view text, int otherwise)
{
    std::from_chars(text.data(), text.data() + text.size(), otherwise);
    return otherwise;
}

/// Turns each _x000D_ back into its character.
QString unescaped(std::string_view stored)
{
    QString text = to_qstring(stored);
    if (stored.find("_x") == std::string_view::npos)
        return text;
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        bool is_escape = text.midRef(i, 2) == "_x" && i + 6 < text.size() && text[i + 6] == '_';
        const ushort code = is_escape ? text.midRef(i + 2, 4).toUShort(&is_escape, 16) : 0;
        result += is_escape ? QChar(code) : text.at(i);
        i += is_escape ? 6 : 0;
    }
    return result;
}

/// The archive, and the relationships that lead from one of its parts to the next.
class Package {
public:
    struct Relationship {
        std::string id;
        std::string type;
        QString part;
    };

    explicit Package(const QString& path) : _archive(path), _file_size(quint64(QFileInfo(path).size())) {}

    void parse(const QString& name, const XmlHandlers& handlers) const
    {
        const auto part = std::ranges::find_if(_archive.members(), [&](const ZipMember& member) {
            return QString(member.name).replace('\\', '/').compare(name, Qt::CaseInsensitive) == 0;
        });
        if (part == _archive.members().end())
            throw Error("工作簿缺少 " + name);
        // Real sheets deflate some 10 to 30 times.
        constexpr quint64 ALWAYS_TAKEN = 16 << 20, NEVER_TAKEN = 1 << 30, MAX_INFLATION = 200;
        if (part->size > std::min(NEVER_TAKEN, ALWAYS_TAKEN + MAX_INFLATION * _file_size))
            throw Error(name + " 解压后过大");
        parse_xml(_archive, *part, handlers);
    }

    /// Those of the package itself for an empty `source`.
    std::vector<Relationship> relationships(const QString& source) const
    {
        const QString folder = source.left(source.lastIndexOf('/') + 1);
        std::vector<Relationship> found;
        const auto start = [&](const XmlElement& element) {
            if (element.name != "Relationship")
                return;
            const QString target = QUrl::fromPercentEncoding(to_qstring(element["Target"]).toUtf8());
            const std::string_view type = element["Type"];
            found.push_back({std::string(element["Id"]), std::string(type.substr(type.rfind('/') + 1)),
                             QDir::cleanPath(target.startsWith('/') ? target.mid(1) : folder + target)});
        };
        parse(folder + "_rels/" + source.mid(folder.size()) + ".rels", {start});
        return found;
    }

private:
    ZipReader _archive;
    quint64 _file_size;
};

/// Gathers the characters of <t> and <v> elements, leaving out phonetic guides.
class TextCollector {
public:
    void start(std::string_view name)
    {
        _in_guide = _in_guide || name == "rPh";
        _collecting = !_in_guide && (name == "t" || name == "v");
    }
    void end(std::string_view name)
    {
        _in_guide = _in_guide && name != "rPh";
        _collecting = false;
    }
    void add(std::string_view characters)
    {
        if (_collecting)
            text += characters;
    }

    std::string text;

private:
    bool _collecting = false;
    bool _in_guide = false;
};

/// Streams a part. `start` sees every opening tag, and `finish` the text of each element named `item`.
void read_items(const Package& package, const QString& part, std::string_view item,
                const std::function<void(const XmlElement&)>& start,
                const std::function<void(const std::string&)>& finish)
{
    TextCollector collector;
    XmlHandlers handlers;
    handlers.start = [&](const XmlElement& element) {
        collector.start(element.name);
        if (element.name == item)
            collector.text.clear();
        if (start)
            start(element);
    };
    handlers.end = [&](std::string_view name) {
        collector.end(name);
        if (name == item)
            finish(collector.text);
    };
    handlers.text = [&](std::string_view characters) { collector.add(characters); };
    package.parse(part, handlers);
}

void read_styles(const Package& package, const QString& part, SheetBuilder& sheet)
{
    // Elements of the same names stand in other lists too, where they mean something else.
    std::string list;
    XmlHandlers handlers;
    handlers.start = [&](const XmlElement& element) {
        if (element.name == "numFmts" || element.name == "cellXfs")
            list = element.name;
        else if (list == "numFmts" && element.name == "numFmt")
            sheet.add_number_format(to_int(element["numFmtId"], -1), to_qstring(element["formatCode"]));
        else if (list == "cellXfs" && element.name == "xf")
            sheet.add_style(to_int(element["numFmtId"], 0));
    };
    handlers.end = [&](std::string_view name) {
        if (name == list)
            list.clear();
    };
    package.parse(part, handlers);
}

struct Cell {
    int row = -1;
    int column = -1;
    int style = 0;
    std::string type;
    bool has_formula = false;
};

/// A workbook that is to be calculated when it is opened may hold 0 for a formula's result that its writer
/// did not know, or none, where the office program shows the computed one. Some writers store the real
/// results too, so only a 0 is untrue; a result that says it is a text is one.
bool is_placeholder(const Cell& cell, const std::string& content)
{
    if (!cell.has_formula || !(cell.type.empty() || cell.type == "n"))
        return false;
    if (content.empty())
        return true;
    bool is_number = false;
    return to_qstring(content).toDouble(&is_number) == 0 && is_number;
}

/// "AB12" gives 27. More letters than a sheet has columns give a column that is refused later.
int column_of(std::string_view reference)
{
    int number = 0;
    for (const char letter : reference.substr(0, 4)) {
        if (letter >= 'A' && letter <= 'Z')
            number = number * 26 + (letter - 'A' + 1);
    }
    return number - 1;
}

/// "AB12" gives 11, and a reference without digits -1.
int row_of(std::string_view reference)
{
    const size_t digits = reference.find_first_of("0123456789");
    return digits == std::string_view::npos ? -1 : to_int(reference.substr(digits), 0) - 1;
}

/// The cells that an array formula fills, from its reference "D2:D4" or "D2".
struct Area {
    int top, left, bottom, right;

    static Area of(std::string_view reference)
    {
        const size_t colon = reference.find(':');
        const std::string_view first = reference.substr(0, colon);
        const std::string_view last = colon == std::string_view::npos ? first : reference.substr(colon + 1);
        return {row_of(first), column_of(first), row_of(last), column_of(last)};
    }
};

/// The areas of the array formulas read so far, and whether a cell of the current row lies in one of them.
/// An area counts from the row where it is read, and until a row below its bottom begins, in whatever order
/// the rows come. An area costs the logarithm of the areas for each of its few places in a tree over the
/// columns, and a question about a cell as much, so that a sheet reads in a time linear in its cells.
class ArrayAreas {
public:
    void start_row(int row)
    {
        _row = row;
        while (!_by_bottom.empty() && _by_bottom.front().first < row) {
            _ended[size_t(_by_bottom.front().second)] = true;
            std::ranges::pop_heap(_by_bottom, std::greater<>());
            _by_bottom.pop_back();
        }
        // An area above the row where it was read lies over no cell of that row, but over the next one if
        // that goes back up.
        for (const Area& area : std::exchange(_above, {})) {
            if (area.bottom >= row)
                enter(area);
        }
    }

    void add(const Area& area)
    {
        if (area.top > area.bottom || area.left > area.right) // a reversed reference holds no cell
            return;
        if (area.bottom < _row)
            return _above.push_back(area);
        enter(area);
    }

    bool covers(int column)
    {
        if (_heap_of_node.empty() || column + 1 >= LEAVES)
            return false;
        for (size_t node = size_t(column + 1 + LEAVES); node > 0; node /= 2) {
            if (_heap_of_node[node] < 0)
                continue;
            std::vector<Entry>& heap = _heaps[size_t(_heap_of_node[node])];
            while (!heap.empty() && _ended[size_t(heap.front().area)]) {
                std::ranges::pop_heap(heap, std::greater<>());
                heap.pop_back();
            }
            if (!heap.empty() && heap.front().top <= _row)
                return true;
        }
        return false;
    }

private:
    /// The columns that four letters name, and one before the first, for a reference without letters.
    static constexpr int LEAVES = 1 << 19;
    static_assert(LEAVES > 26 + 26 * 26 + 26 * 26 * 26 + 26 * 26 * 26 * 26);
    /// Room for every real sheet, but not for a small file that would fill the memory.
    static constexpr size_t MAX_ENTRIES = 16'000'000;

    struct Entry {
        int top;
        int area;
        auto operator<=>(const Entry&) const = default;
    };

    /// From now until a row below its bottom begins, which no area that has entered lies above.
    void enter(const Area& area)
    {
        if (_heap_of_node.empty())
            _heap_of_node.assign(2 * LEAVES, -1);
        const int number = int(_ended.size());
        _ended.push_back(false);
        _by_bottom.emplace_back(area.bottom, number);
        std::ranges::push_heap(_by_bottom, std::greater<>());
        const auto place = [&](size_t node) {
            if (_heap_of_node[node] < 0) {
                _heap_of_node[node] = int(_heaps.size());
                _heaps.emplace_back();
            }
            std::vector<Entry>& heap = _heaps[size_t(_heap_of_node[node])];
            heap.push_back({area.top, number});
            std::ranges::push_heap(heap, std::greater<>());
            if (++_entries > MAX_ENTRIES)
                throw Error("工作表过大");
        };
        for (size_t first = size_t(area.left + 1 + LEAVES), end = size_t(area.right + 2 + LEAVES);
             first < end; first /= 2, end /= 2) {
            if (first % 2 == 1)
                place(first++);
            if (end % 2 == 1)
                place(--end);
        }
    }

    int _row = -1;
    /// Whether a row below each area that has entered has begun, by the order in which they entered.
    std::vector<bool> _ended;
    /// The bottoms of those that have not ended, nearest first.
    std::vector<std::pair<int, int>> _by_bottom;
    /// Areas of the current row that lie above it.
    std::vector<Area> _above;
    /// A tree over the columns: a node has the tops of the areas that lie over all of its columns, and over
    /// not all of its parent's, nearest first. An area that has ended leaves when it comes first.
    std::vector<int> _heap_of_node;
    std::vector<std::vector<Entry>> _heaps;
    size_t _entries = 0;
};

void store_number(const Cell& cell, const QString& text, SheetBuilder& sheet)
{
    // A double would round a long account number.
    if (is_ascii_digits(text) && text.front() != '0' && !sheet.is_date_style(cell.style))
        return sheet.set_decimal(cell.row, cell.column, text, cell.style);
    bool is_number = false;
    const double number = text.toDouble(&is_number);
    if (!is_number)
        throw Error("单元格中的数字无效：" + text.left(40));
    sheet.set_number(cell.row, cell.column, number, cell.style);
}

void store(const Cell& cell, const std::string& content, SheetBuilder& sheet)
{
    if (content.empty())
        return;
    if (cell.type == "s") {
        sheet.set_shared_string(cell.row, cell.column, to_int(content, -1));
    } else if (cell.type == "b") {
        sheet.set_boolean(cell.row, cell.column, content == "1" || content == "true");
    } else if (cell.type.empty() || cell.type == "n") {
        store_number(cell, to_qstring(content), sheet);
    } else {
        const QString text = unescaped(content);
        const QDateTime time = cell.type == "d" ? QDateTime::fromString(text, Qt::ISODate) : QDateTime();
        sheet.set_text(cell.row, cell.column,
                       time.isValid() ? date_cell_text(time.date(), time.time()) : text);
    }
}

/// `calculated_on_open`: whether the workbook asks to be calculated when it is opened.
void read_cells(const Package& package, const QString& part, bool calculated_on_open, SheetBuilder& sheet)
{
    // A row or a cell that does not say where it is follows the one before.
    constexpr int BEYOND_ANY_SHEET = 1 << 24;
    Cell cell;
    // An array formula stands in the first cell of its area, and the others hold only their results.
    ArrayAreas arrays;
    const auto start = [&](const XmlElement& element) {
        if (element.name == "row") {
            cell.row = std::clamp(to_int(element["r"], cell.row + 2), 0, BEYOND_ANY_SHEET) - 1;
            cell.column = -1;
            arrays.start_row(cell.row);
        } else if (element.name == "c") {
            const std::string_view reference = element["r"];
            cell.column = reference.empty() ? cell.column + 1 : column_of(reference);
            cell.style = to_int(element["s"], 0);
            cell.type = element["t"];
            cell.has_formula = arrays.covers(cell.column);
        } else if (element.name == "f") {
            cell.has_formula = true;
            if (calculated_on_open && element["t"] == "array")
                arrays.add(Area::of(element["ref"]));
        }
    };
    read_items(package, part, "c", start, [&](const std::string& content) {
        if (calculated_on_open && is_placeholder(cell, content))
            sheet.set_uncalculated(cell.row, cell.column);
        else
            store(cell, content, sheet);
    });
}

} // namespace

void read_xlsx(const QString& path, SheetBuilder& sheet)
{
    using Relationship = Package::Relationship;
    const Package package(path);
    const auto roots = package.relationships({});
    const auto workbook = std::ranges::find(roots, "officeDocument", &Relationship::type);
    if (workbook == roots.end())
        throw Error("不是 Excel 工作簿");

    const auto is_set = [](std::string_view flag) { return flag == "1" || flag == "true"; };
    // The user sees no sheet that is "hidden" or "veryHidden", where office templates keep their lists.
    std::vector<std::string> shown_ids, hidden_ids;
    bool calculated_on_open = false;
    const auto start = [&](const XmlElement& element) {
        if (element.name == "sheet") {
            const bool is_shown = element["state"].empty() || element["state"] == "visible";
            (is_shown ? shown_ids : hidden_ids).emplace_back(element["id"]);
        } else if (element.name == "workbookPr" && is_set(element["date1904"])) {
            sheet.use_1904_dates();
        } else if (element.name == "calcPr") {
            calculated_on_open = is_set(element["fullCalcOnLoad"]);
        }
    };
    package.parse(workbook->part, {start});

    const auto parts = package.relationships(workbook->part);
    if (const auto styles = std::ranges::find(parts, "styles", &Relationship::type); styles != parts.end())
        read_styles(package, styles->part, sheet);
    if (const auto texts = std::ranges::find(parts, "sharedStrings", &Relationship::type);
        texts != parts.end())
        read_items(package, texts->part, "si", {},
                   [&](const std::string& text) { sheet.add_shared_string(unescaped(text)); });

    // Not a sheet that is only a chart.
    const auto worksheet = [&](const std::vector<std::string>& ids) -> std::optional<QString> {
        for (const std::string& id : ids) {
            const auto part = std::ranges::find(parts, id, &Relationship::id);
            if (part == parts.end())
                break;
            if (part->type == "worksheet")
                return part->part;
        }
        return std::nullopt;
    };
    if (const auto shown = worksheet(shown_ids))
        return read_cells(package, *shown, calculated_on_open, sheet);
    throw Error(worksheet(hidden_ids) ? "工作簿中没有可见的工作表" : "工作簿中没有工作表");
}
