#include "platform/dataset/DataPacket.h"

int DataPacket::indexOf(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataPacket::value(int row, const QString &name) const
{
    const int column = indexOf(name);
    if (column < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row].value(column);
}

bool DataPacket::operator==(const DataPacket &other) const
{
    if (fields != other.fields || rows.size() != other.rows.size())
        return false;
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList &a = rows[r];
        const QVariantList &b = other.rows[r];
        if (a.size() != b.size())
            return false;
        for (int c = 0; c < a.size(); ++c) {
            if (a[c].isValid() != b[c].isValid())
                return false;
            if (a[c].isValid() && !(a[c] == b[c]))
                return false;
        }
    }
    return true;
}
