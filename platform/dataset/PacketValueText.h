#pragma once

#include "platform/dataset/DataPacket.h"

#include <QString>
#include <QVariant>

#include <optional>

// Text forms of packet values shared by the XML and binary codecs (private to this folder).
namespace PacketValueText {

inline constexpr auto DateFormat = "yyyy-MM-dd";
inline constexpr auto TimeFormat = "hh:mm:ss.zzz";
inline constexpr auto TimestampFormat = "yyyy-MM-dd'T'hh:mm:ss.zzz";

// The value as its field's type, whatever QVariant type it was given in; nullopt when the
// value is NULL or cannot be a value of that type (an invalid date, say), which is written as NULL.
std::optional<QVariant> normalized(const QVariant &value, const DataField &field);

// Text of a normalized value: decimals with the field's scale, dates as above, binary as base64.
QString toText(const QVariant &value, const DataField &field);
// The reverse; ok=false when the text is no value of the field's type.
QVariant fromText(const QString &text, const DataField &field, bool *ok);

QDate dateFromText(const QString &text);
QTime timeFromText(const QString &text);
QDateTime timestampFromText(const QString &text);

} // namespace PacketValueText
