/*
 * Tests a table of setting lines, each naming a section, a name, a member of a record (nested ones
 * through At), and optionally a range and a group. One table drives writing to a store, reading
 * back, range checks and finding a line by its member. MemoryStore keeps the written values and
 * logs each call, so a test sees both the write order and what the reader makes of each value.
 * Lines in CallersSection go under the section name the caller passes, such as "Preset" or "P".
 */
#include "platform/settingstable.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A store that keeps what it is given and says which calls it had, so that a test sees both
// what the reader makes of a stored value and what the writer asks of the store.
class MemoryStore final : public TValueStore {
public:
    // Keys are "section/name". Bools and integers are stored as text, while floats, strings and
    // byte arrays keep their own variant types, so each reader can check the type it finds.
    QMap<QString, QVariant> values;
    QStringList calls;

    // Goes through the integer reader: any nonzero number is true, and a missing or unparsable
    // value gives def.
    bool ReadBool(const QString& s, const QString& n, bool def) const override {
        return ReadInteger(s, n, def ? 1 : 0) != 0;
    }
    int32_t ReadInteger(const QString& s, const QString& n, int32_t def) const override {
        bool ok = false;
        // Text that does not parse as a whole number, such as "abc", falls back to def.
        const int v = values.value(s + u'/' + n).toString().toInt(&ok);
        return ok ? v : def;
    }
    double ReadFloat(const QString& s, const QString& n, double def) const override {
        const QVariant v = values.value(s + u'/' + n);
        // Only a double counts. A stored NaN is returned as NaN, so handling it is left to the
        // range.
        return v.typeId() == QMetaType::Double ? v.toDouble() : def;
    }
    QString ReadString(const QString& s, const QString& n, const QString& def) const override {
        const QVariant v = values.value(s + u'/' + n);
        return v.typeId() == QMetaType::QString ? v.toString() : def;
    }
    std::optional<QByteArray> ReadBlock(const QString& s, const QString& n) const override {
        const QVariant v = values.value(s + u'/' + n);
        // Returns nullopt when the value is missing or has another type, which keeps an absent
        // block apart from an empty one.
        return v.typeId() == QMetaType::QByteArray ? std::optional(v.toByteArray()) : std::nullopt;
    }
    bool ValueExists(const QString& s, const QString& n) const override {
        return values.contains(s + u'/' + n);
    }
    void WriteBool(const QString& s, const QString& n, bool v) override {
        put(u"bool", s, n, QString::number(v ? 1 : 0));
    }
    void WriteInteger(const QString& s, const QString& n, int32_t v) override {
        put(u"integer", s, n, QString::number(v));
    }
    void WriteFloat(const QString& s, const QString& n, double v) override {
        put(u"float", s, n, v);
    }
    void WriteString(const QString& s, const QString& n, const QString& v) override {
        put(u"string", s, n, v);
    }
    void WriteBinary(const QString& s, const QString& n, const QByteArray& v) override {
        put(u"binary", s, n, v);
    }
    void DeleteValue(const QString& s, const QString& n) override {
        // Logged before the removal, so a test can see that an empty optional member removes its
        // stored value.
        calls.append(QStringLiteral("delete ") + s + u'/' + n);
        values.remove(s + u'/' + n);
    }

private:
    // Each write logs "kind section/name" and replaces any earlier value under that key.
    void put(QStringView kind, const QString& s, const QString& n, const QVariant& v) {
        calls.append(kind.toString() + u' ' + s + u'/' + n);
        values.insert(s + u'/' + n, v);
    }
};

struct Inner {
    // The default of 150 is one of Choices, so resetting to the defaults gives an allowed size.
    int32_t Size = 150;
    bool Bold = false;
    bool operator==(const Inner&) const = default;
};
struct Record {
    bool Flag = true;
    int32_t Count = 5;
    // The default of 4 is the top of this field's BetweenOrDefault(2, 4) range.
    uint8_t Style = 4;
    double Ratio = 1.5;
    QString Name = QStringLiteral("none");
    // An optional that holds a value is written as a string or binary; an empty one deletes the
    // stored value.
    std::optional<QString> Choice;
    std::optional<QByteArray> Block;
    Inner Font;
    bool operator==(const Record&) const = default;
};

constexpr int32_t Choices[] = {72, 150, 300};
// The tests read lines that have no group under Main and skip them under Extra.
constexpr TSettingGroups Main = 1, Extra = 2;
// The write order follows this order exactly, including the two nested Font lines at the end.
constexpr TSettingKey<Record> Keys[] = {
    {"A", "Flag", &Record::Flag},
    {"A", "Count", &Record::Count, Between(1, 15)},
    {"A", "Style", &Record::Style, BetweenOrDefault(2, 4)},
    {"B", "Ratio", &Record::Ratio, Between(0.5, 2.0)},
    {"B", "Name", &Record::Name, AnyValue, Extra},
    {"B", "Choice", &Record::Choice, AnyValue, Extra},
    {"B", "Block", &Record::Block, AnyValue, Extra},
    {CallersSection, "FontSize", At<&Record::Font, &Inner::Size>, OneOf(Choices)},
    {CallersSection, "FontBold", At<&Record::Font, &Inner::Bold>},
};
constexpr TSettingsTable<Record> Table = Keys;

// KeepInRange(value, default, range): Between clamps to its ends; AnyValue saturates to the int32
// limits; BetweenOrDefault, OneOf and AnyColour give the default for anything outside.
TEST(SettingsTable, WholeNumbersAreBroughtIntoTheirRange) {
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    const struct {
        int64_t value;
        TValueRange range;
        int32_t expected;
    } cases[] = {
        {Min, Between(80, 500), 80},
        {Max, Between(80, 500), 500},
        {79, Between(80, 500), 80},
        {200, Between(80, 500), 200},
        {Min, AnyValue, Min},
        {int64_t{Max} + 1, AnyValue, Max},
        {int64_t{Min} - 1, AnyValue, Min},
        {Min, BetweenOrDefault(0, 2), 7},
        {3, BetweenOrDefault(0, 2), 7},
        {2, BetweenOrDefault(0, 2), 2},
        {150, OneOf(Choices), 150},
        {151, OneOf(Choices), 7},
        {-1, AnyColour, 7},
        {0x1000000, AnyColour, 7},
        {0xFFFFFF, AnyColour, 0xFFFFFF},
        {Max, Between(-1e300, 1e300), Max},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The default 7 lies outside BetweenOrDefault(0, 2) and is returned anyway, so the default
        // itself is never checked.
        EXPECT_EQ(KeepInRange(c.value, 7, c.range), c.expected);
    }
}

// NaN and both infinities give the default 1.5; finite values are clamped, so -3 becomes 0.5 and
// 1e308 becomes 2.0.
TEST(SettingsTable, FloatsAreBroughtIntoTheirRangeAndNonNumbersGiveTheDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        double expected;
    } cases[] = {{std::nan(""), 1.5}, {inf, 1.5},   {-inf, 1.5},
                 {-3, 0.5},           {1e308, 2.0}, {0.75, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KeepInRange(c.value, 1.5, Between(0.5, 2.0)), c.expected);
    }
    // NaN is never in range, not even for AnyValue.
    EXPECT_FALSE(InRange(std::nan(""), AnyValue));
}

TEST(SettingsTable, WritesEveryLineInTableOrderAndReadsItBack) {
    Record written;
    written.Flag = false;
    written.Count = 9;
    written.Style = 3;
    written.Ratio = 0.75;
    written.Name = QStringLiteral("mine");
    written.Choice = QStringLiteral("de");
    written.Block = QByteArray("\0\1", 2);
    written.Font = {300, true};
    MemoryStore store;
    // Writes every group, with the CallersSection lines going under "Preset". The uint8_t Style is
    // written as an integer.
    WriteSettings(store, Table, written, AllSettingGroups, QStringLiteral("Preset"));
    EXPECT_EQ(store.calls,
              QStringList({"bool A/Flag", "integer A/Count", "integer A/Style", "float B/Ratio",
                           "string B/Name", "string B/Choice", "binary B/Block",
                           "integer Preset/FontSize", "bool Preset/FontBold"}));
    Record read;
    ReadSettings(store, Table, read, AllSettingGroups, QStringLiteral("Preset"));
    // Every field, including the nested Font and both optionals, survives the round trip.
    EXPECT_EQ(read, written);
    EXPECT_TRUE(SettingsInRange(Table, read));
}

TEST(SettingsTable, MissingValuesKeepTheRecordsDefaultsAndNothingRemovesAnOptionalValue) {
    MemoryStore store;
    Record read;
    read.Choice = QStringLiteral("kept");
    // The store is empty, so every field keeps what the record held, and the set Choice is not
    // cleared.
    ReadSettings(store, Table, read);
    Record expected;
    expected.Choice = QStringLiteral("kept");
    EXPECT_EQ(read, expected);

    store.values.insert(QStringLiteral("B/Choice"), QStringLiteral("es"));
    store.values.insert(QStringLiteral("B/Block"), QByteArray("x"));
    Record none;
    // Writes only the Extra group: Name is written, while the empty Choice and Block delete what
    // was stored.
    WriteSettings(store, Table, none, Extra);
    EXPECT_EQ(store.calls, QStringList({"string B/Name", "delete B/Choice", "delete B/Block"}));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("B"), QStringLiteral("Choice")));
}

TEST(SettingsTable, ValuesOutOfRangeReadAsTheirRangeSays) {
    MemoryStore store;
    store.values.insert(QStringLiteral("A/Count"), QStringLiteral("-2147483648"));
    // 259 is 256 + 3, so the field gets 3. That lies inside 2 to 4 and is kept rather than
    // replaced by the default.
    store.values.insert(QStringLiteral("A/Style"), QStringLiteral("259")); // low byte 3
    store.values.insert(QStringLiteral("B/Ratio"), std::nan(""));
    store.values.insert(QStringLiteral("P/FontSize"), QStringLiteral("200"));
    Record read;
    ReadSettings(store, Table, read, AllSettingGroups, QStringLiteral("P"));
    EXPECT_EQ(read.Count, 1);
    EXPECT_EQ(read.Style, 3) << "the field keeps the low byte";
    // NaN gives the record's default of 1.5.
    EXPECT_EQ(read.Ratio, 1.5);
    EXPECT_EQ(read.Font.Size, 150) << "not one of the choices";

    // The default is what the record holds when the reader starts.
    store.values.insert(QStringLiteral("A/Style"), QStringLiteral("1"));
    // A stored "1" is outside 2 to 4. The default used is the record's current 3, not the declared
    // 4.
    ReadSettings(store, Table, read, Main, QStringLiteral("P"));
    EXPECT_EQ(read.Style, 3) << "outside, the record's own value";
    Record fresh;
    ReadSettings(store, Table, fresh, Main, QStringLiteral("P"));
    EXPECT_EQ(fresh.Style, 4) << "outside, the default";
}

TEST(SettingsTable, GroupsChooseTheLinesAndPlainMembersFindTheirLine) {
    MemoryStore store;
    // Only the three Extra lines are written.
    WriteSettings(store, Table, Record(), Extra);
    EXPECT_EQ(store.calls.size(), 3);
    // Found by matching the member pointer, and returns the whole line with its name and range.
    const TSettingKey<Record>* count = FindSettingKey(Table, &Record::Count);
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(count->Name, "Count");
    EXPECT_EQ(count->Range, Between(1, 15));
    EXPECT_EQ(FindSettingKey(Table, &Record::Choice)->Group, Extra);

    Record wild;
    wild.Count = 99;
    wild.Ratio = -1;
    wild.Font.Size = 5;
    EXPECT_FALSE(SettingsInRange(Table, wild));
    // Out-of-range fields take their values from the given record: 99 is clamped to 15, -1 to 0.5,
    // and size 5, which is not one of the choices, becomes Record()'s 150.
    KeepSettingsInRange(Table, wild, Record());
    EXPECT_EQ(wild.Count, 15);
    EXPECT_EQ(wild.Ratio, 0.5);
    EXPECT_EQ(wild.Font.Size, 150);
    EXPECT_TRUE(SettingsInRange(Table, wild));
}

} // namespace
