/*
 * Brings stored numbers into their ranges and passes each field kind of a settings table to the
 * matching reader or writer of a TValueStore. InRange decides whether a value is allowed. The two
 * KeepInRange overloads turn a value outside the range into either the default or the nearer end.
 * The detail read overloads apply them after the store has already put the caller's default in
 * place of a missing value. The optional overloads treat absence as a missing key when reading and
 * as a deleted key when writing.
 */
#include "platform/settingstable.h"

#include <algorithm>
#include <cmath>

namespace {

// An empty choice list allows every value; otherwise the value must equal a choice exactly when
// compared as a double, so 2.5 never matches.
bool isChoice(double value, const TValueRange& range) {
    return range.Choices.empty() || std::ranges::find(range.Choices, value) != range.Choices.end();
}

} // namespace

// NaN and infinities fail the first test, so they are never in range, whatever Min and Max are.
bool InRange(double value, const TValueRange& range) {
    return std::isfinite(value) && value >= range.Min && value <= range.Max &&
           isChoice(value, range);
}

// A value in range but beyond int32_t still falls through: with AnyValue, 3000000000 clamps to
// 2147483647, and Between(1, 10) turns 15 into 10.
int32_t KeepInRange(int64_t value, int32_t def, const TValueRange& range) {
    if (InRange(double(value), range) && value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(value);
    if (range.OutsideIsDefault)
        return def;
    // The nearer end of the range, as far as the type reaches.
    const double low = std::max(range.Min, double(std::numeric_limits<int32_t>::min()));
    const double high = std::min(range.Max, double(std::numeric_limits<int32_t>::max()));
    // ceil and floor keep fractional ends inside the range: Between(0.5, 9.5) turns 12 into 9 and
    // -3 into 1.
    return static_cast<int32_t>(std::clamp(double(value), std::ceil(low), std::floor(high)));
}

double KeepInRange(double value, double def, const TValueRange& range) {
    // A value that is not finite becomes the default even where the range would otherwise clamp.
    if (!std::isfinite(value))
        return def;
    if (InRange(value, range))
        return value;
    // With Between(0, 1), 1.7 becomes 1; with BetweenOrDefault(0, 1), it becomes def.
    return range.OutsideIsDefault ? def : std::clamp(value, range.Min, range.Max);
}

namespace settingstable_detail {

QString sectionOf(const char* section, const QString& callers) {
    // A key whose Section is null (CallersSection) takes the section the caller passed to
    // ReadSettings or WriteSetting.
    return section ? QString::fromLatin1(section) : callers;
}

bool read(const TValueStore& store, const QString& section, const QString& name, bool def,
          const TValueRange&) {
    return store.ReadBool(section, name, def);
}

int32_t read(const TValueStore& store, const QString& section, const QString& name, int32_t def,
             const TValueRange& range) {
    return KeepInRange(store.ReadInteger(section, name, def), def, range);
}

uint8_t read(const TValueStore& store, const QString& section, const QString& name, uint8_t def,
             const TValueRange& range) {
    // Only the low byte of the stored integer is kept before the range check, so a stored 300
    // reads as 44 and -1 as 255.
    const auto low = static_cast<uint8_t>(store.ReadInteger(section, name, def) & 0xFF);
    return static_cast<uint8_t>(KeepInRange(low, def, range));
}

double read(const TValueStore& store, const QString& section, const QString& name, double def,
            const TValueRange& range) {
    return KeepInRange(store.ReadFloat(section, name, def), def, range);
}

QString read(const TValueStore& store, const QString& section, const QString& name,
             const QString& def, const TValueRange&) {
    return store.ReadString(section, name, def);
}

std::optional<QString> read(const TValueStore& store, const QString& section, const QString& name,
                            const std::optional<QString>& def, const TValueRange&) {
    // Absence is tested first, so a missing key yields def itself, nullopt included. Only an
    // existing key reaches ReadString, with an empty default when def is empty.
    if (!store.ValueExists(section, name))
        return def;
    return store.ReadString(section, name, def.value_or(QString()));
}

std::optional<QByteArray> read(const TValueStore& store, const QString& section,
                               const QString& name, const std::optional<QByteArray>& def,
                               const TValueRange&) {
    // ReadBlock tells absence apart from an empty block, so a stored empty block replaces def
    // while an absent one keeps it.
    const std::optional<QByteArray> block = store.ReadBlock(section, name);
    return block ? block : def;
}

void write(TValueStore& store, const QString& section, const QString& name, bool value) {
    store.WriteBool(section, name, value);
}

void write(TValueStore& store, const QString& section, const QString& name, int32_t value) {
    store.WriteInteger(section, name, value);
}

void write(TValueStore& store, const QString& section, const QString& name, uint8_t value) {
    // The byte is widened without sign, so the stored integer is always 0 to 255.
    store.WriteInteger(section, name, value);
}

void write(TValueStore& store, const QString& section, const QString& name, double value) {
    store.WriteFloat(section, name, value);
}

void write(TValueStore& store, const QString& section, const QString& name, const QString& value) {
    store.WriteString(section, name, value);
}

void write(TValueStore& store, const QString& section, const QString& name,
           const std::optional<QString>& value) {
    // nullopt removes the key, so a later read gives the record's own default again.
    if (value)
        store.WriteString(section, name, *value);
    else
        store.DeleteValue(section, name);
}

void write(TValueStore& store, const QString& section, const QString& name,
           const std::optional<QByteArray>& value) {
    if (value)
        store.WriteBinary(section, name, *value);
    else
        store.DeleteValue(section, name);
}

} // namespace settingstable_detail
