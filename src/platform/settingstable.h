#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

// Stored settings declared as tables. Each section of values that the program keeps (the
// options, the windows' places, the viewer's and the outputs' values, a layout preset)
// declares every key once, in a table of lines
//     {section, key, field, range, group}
// and the one reader and writer below read, write and bring into range every value from
// those lines. The field names the member of the section's record that holds the value, and
// with it the value's type and so its stored form (a boolean "0"/"1", a 32-bit integer, an
// 8-byte float, a text, a byte block). The default of a key is the value its field holds in
// the record the reader starts from: the record made by hand, or the section's own first-run
// record where the defaults depend on the run (the screen, the interface language). A key is
// added by adding its line.

// Where a table is read from and written to: a store of named values in sections, whose
// readers give the caller's default for a value that is missing or unreadable and whose
// writers throw when they cannot write.
class TValueStore {
public:
    virtual ~TValueStore() = default;
    virtual bool ReadBool(const QString& section, const QString& name, bool def) const = 0;
    virtual int32_t ReadInteger(const QString& section, const QString& name, int32_t def) const = 0;
    virtual double ReadFloat(const QString& section, const QString& name, double def) const = 0;
    virtual QString ReadString(const QString& section, const QString& name,
                               const QString& def) const = 0;
    // A block of bytes; nothing when absent or unreadable.
    virtual std::optional<QByteArray> ReadBlock(const QString& section,
                                                const QString& name) const = 0;
    virtual bool ValueExists(const QString& section, const QString& name) const = 0;

    virtual void WriteBool(const QString& section, const QString& name, bool value) = 0;
    virtual void WriteInteger(const QString& section, const QString& name, int32_t value) = 0;
    virtual void WriteFloat(const QString& section, const QString& name, double value) = 0;
    virtual void WriteString(const QString& section, const QString& name, const QString& value) = 0;
    virtual void WriteBinary(const QString& section, const QString& name,
                             const QByteArray& bytes) = 0;
    virtual void DeleteValue(const QString& section, const QString& name) = 0;
    // Runs edits, whose writes then reach the store as one change where the store can make
    // one (a file that would otherwise be written once per value); throws what a write throws.
    // Nested calls join the outermost.
    virtual void WriteTogether(const std::function<void()>& edits) { edits(); }
};

// The values a stored number may take, and what becomes of one that lies outside them: it goes
// to the nearer end (a size, a count, a delay: what a spin edit does), or it reads as the
// default (a choice from a list, a colour: a value between two choices means nothing). A whole
// number keeps to its type's own range besides; a float that is not finite reads as the
// default.
struct TValueRange {
    double Min = std::numeric_limits<double>::lowest();
    double Max = std::numeric_limits<double>::max();
    bool OutsideIsDefault = false;
    // When not empty, the only values allowed, Min and Max aside.
    std::span<const int32_t> Choices;

    constexpr bool Limited() const {
        return Min != std::numeric_limits<double>::lowest() ||
               Max != std::numeric_limits<double>::max() || !Choices.empty();
    }
    constexpr bool operator==(const TValueRange& o) const {
        return Min == o.Min && Max == o.Max && OutsideIsDefault == o.OutsideIsDefault &&
               Choices.data() == o.Choices.data() && Choices.size() == o.Choices.size();
    }
};
inline constexpr TValueRange AnyValue{};
// From min to max; a value outside goes to the nearer end.
constexpr TValueRange Between(double min, double max) {
    return {min, max, false, {}};
}
// From min to max; a value outside reads as the default.
constexpr TValueRange BetweenOrDefault(double min, double max) {
    return {min, max, true, {}};
}
// One of the choices; any other value reads as the default.
constexpr TValueRange OneOf(std::span<const int32_t> choices) {
    return {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), true,
            choices};
}
// A colour: red in the low byte, then green, then blue; anything beyond reads as the default.
inline constexpr TValueRange AnyColour = BetweenOrDefault(0, 0xFFFFFF);

// A value brought into its range; def is what an outside value turns into where the range
// says so, and is in range itself.
int32_t KeepInRange(int64_t value, int32_t def, const TValueRange& range);
double KeepInRange(double value, double def, const TValueRange& range);
bool InRange(double value, const TValueRange& range);

// Where a record keeps one value: a member of the record, or a member of a member (a font's
// size within the layout settings), named with At<&Record::Font, &TFont::Size>.
template <class Record, class T> struct TFieldOf {
    T Record::*Member = nullptr;
    T& (*Nested)(Record&) = nullptr;
    const T& (*NestedConst)(const Record&) = nullptr;

    constexpr TFieldOf(T Record::*member) : Member(member) {}
    constexpr TFieldOf(T& (*nested)(Record&), const T& (*nestedConst)(const Record&))
        : Nested(nested), NestedConst(nestedConst) {}
    T& In(Record& record) const { return Member ? record.*Member : Nested(record); }
    const T& In(const Record& record) const {
        return Member ? record.*Member : NestedConst(record);
    }
};

namespace settingstable_detail {
template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> { using Class = C; };
// clang-format off
template <auto First, auto... Rest> struct TNested {
    using Record = typename MemberOf<decltype(First)>::Class;
    using Value =
        std::remove_cvref_t<decltype(((std::declval<Record&>() .* First) .* ... .* Rest))>;
    static Value& get(Record& record) { return ((record .* First) .* ... .* Rest); }
    static const Value& getConst(const Record& record) {
        return ((record .* First) .* ... .* Rest);
    }
    static constexpr TFieldOf<Record, Value> Field{&get, &getConst};
};
// clang-format on
} // namespace settingstable_detail

// The field at the end of a path of members.
template <auto First, auto... Rest>
inline constexpr auto At = settingstable_detail::TNested<First, Rest...>::Field;

template <class Record>
using TSettingField =
    std::variant<TFieldOf<Record, bool>, TFieldOf<Record, int32_t>, TFieldOf<Record, uint8_t>,
                 TFieldOf<Record, double>, TFieldOf<Record, QString>,
                 TFieldOf<Record, std::optional<QString>>,
                 TFieldOf<Record, std::optional<QByteArray>>>;

// Groups let a caller read or write part of a table (the size of a window only when it is not
// maximized, one of a dialog's two sets of values). A line belongs to one group, a bit; a
// caller chooses any set of them.
using TSettingGroups = uint32_t;
inline constexpr TSettingGroups AllSettingGroups = ~TSettingGroups{0};

// The section of a record file that the caller names (a preset's name, a layout file's).
inline constexpr const char* CallersSection = nullptr;

// One key of a table. The kinds of field and what is stored:
//   bool                     "1" or "0"
//   int32_t                  a 32-bit integer
//   uint8_t                  a 32-bit integer, of which the field keeps the low byte
//   double                   an 8-byte float
//   QString                  a text
//   std::optional<QString>   a text; nothing stands for no value (read) or its removal (write)
//   std::optional<QByteArray> a byte block, the same way
template <class Record> struct TSettingKey {
    const char* Section;
    const char* Name;
    TSettingField<Record> Field;
    TValueRange Range = AnyValue;
    TSettingGroups Group = 1;
};

template <class Record> using TSettingsTable = std::span<const TSettingKey<Record>>;

namespace settingstable_detail {
QString sectionOf(const char* section, const QString& callers);

// One value read with its default and brought into range.
bool read(const TValueStore& store, const QString& section, const QString& name, bool def,
          const TValueRange& range);
int32_t read(const TValueStore& store, const QString& section, const QString& name, int32_t def,
             const TValueRange& range);
uint8_t read(const TValueStore& store, const QString& section, const QString& name, uint8_t def,
             const TValueRange& range);
double read(const TValueStore& store, const QString& section, const QString& name, double def,
            const TValueRange& range);
QString read(const TValueStore& store, const QString& section, const QString& name,
             const QString& def, const TValueRange& range);
std::optional<QString> read(const TValueStore& store, const QString& section, const QString& name,
                            const std::optional<QString>& def, const TValueRange& range);
std::optional<QByteArray> read(const TValueStore& store, const QString& section,
                               const QString& name, const std::optional<QByteArray>& def,
                               const TValueRange& range);

void write(TValueStore& store, const QString& section, const QString& name, bool value);
void write(TValueStore& store, const QString& section, const QString& name, int32_t value);
void write(TValueStore& store, const QString& section, const QString& name, uint8_t value);
void write(TValueStore& store, const QString& section, const QString& name, double value);
void write(TValueStore& store, const QString& section, const QString& name, const QString& value);
void write(TValueStore& store, const QString& section, const QString& name,
           const std::optional<QString>& value);
void write(TValueStore& store, const QString& section, const QString& name,
           const std::optional<QByteArray>& value);

template <class T> T keep(const T& value, const T& def, const TValueRange& range) {
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint8_t>)
        return static_cast<T>(KeepInRange(int64_t{value}, def, range));
    else if constexpr (std::is_same_v<T, double>)
        return KeepInRange(value, def, range);
    else
        return value;
}
template <class T> bool inRange(const T& value, const TValueRange& range) {
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint8_t> ||
                  std::is_same_v<T, double>)
        return InRange(double(value), range);
    else
        return true;
}
} // namespace settingstable_detail

// Reads the lines of the chosen groups, in table order. Each value missing or unreadable keeps
// what the record holds, its default; each value outside its range is brought into it.
template <class Record>
void ReadSettings(const TValueStore& store, TSettingsTable<Record> table, Record& record,
                  TSettingGroups groups = AllSettingGroups, const QString& section = QString()) {
    for (const TSettingKey<Record>& key : table) {
        if (!(key.Group & groups))
            continue;
        std::visit(
            [&](const auto& field) {
                auto& value = field.In(record);
                value = settingstable_detail::read(
                    store, settingstable_detail::sectionOf(key.Section, section),
                    QLatin1String(key.Name), value, key.Range);
            },
            key.Field);
    }
}

// Writes one line's value.
template <class Record>
void WriteSetting(TValueStore& store, const TSettingKey<Record>& key, const Record& record,
                  const QString& section = QString()) {
    std::visit(
        [&](const auto& field) {
            settingstable_detail::write(store,
                                        settingstable_detail::sectionOf(key.Section, section),
                                        QLatin1String(key.Name), field.In(record));
        },
        key.Field);
}

// Writes the lines of the chosen groups, in table order, as one change of the store. Throws
// what the store throws.
template <class Record>
void WriteSettings(TValueStore& store, TSettingsTable<Record> table, const Record& record,
                   TSettingGroups groups = AllSettingGroups, const QString& section = QString()) {
    store.WriteTogether([&] {
        for (const TSettingKey<Record>& key : table) {
            if (key.Group & groups)
                WriteSetting(store, key, record, section);
        }
    });
}

// The line of a plain member; nothing when the table has none.
template <class Record, class T>
const TSettingKey<Record>* FindSettingKey(TSettingsTable<Record> table, T Record::*member) {
    for (const TSettingKey<Record>& key : table) {
        const auto* field = std::get_if<TFieldOf<Record, T>>(&key.Field);
        if (field && field->Member == member)
            return &key;
    }
    return nullptr;
}

// Brings every value of the record into its range, as the reader does; def gives the
// defaults.
template <class Record>
void KeepSettingsInRange(TSettingsTable<Record> table, Record& record, const Record& def) {
    for (const TSettingKey<Record>& key : table) {
        std::visit(
            [&](const auto& field) {
                field.In(record) =
                    settingstable_detail::keep(field.In(record), field.In(def), key.Range);
            },
            key.Field);
    }
}

// Whether every value of the record lies in its range.
template <class Record> bool SettingsInRange(TSettingsTable<Record> table, const Record& record) {
    for (const TSettingKey<Record>& key : table) {
        const bool in = std::visit(
            [&](const auto& field) {
                return settingstable_detail::inRange(field.In(record), key.Range);
            },
            key.Field);
        if (!in)
            return false;
    }
    return true;
}
