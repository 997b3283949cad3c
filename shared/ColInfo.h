#pragma once

#include <QList>
#include <QString>
#include <QStringList>

using TStrArr_vt = QStringList;

enum TDqfs_vt { dqfsLeft = 0, dqfsRight = 1, dqfsCenter = 2 };
enum TSuJuLeiXin_vt { sjlxZs = 0, sjlxWb = 1, sjlxXs = 2, sjlxRq = 3, sjlxRqsj = 4, sjlxLj = 5 };
enum TLieXianShiFangShi { lxsXianShi = 0, lxsYinCang = 1, lxsBiXian = 2, lxsBiYin = 3 };
enum TLieTianXieFangShi { ltxTianXie = 0, ltxBuTian = 1, ltxBiTian = 2, ltxBiBuTian = 3 };
enum TSortType { SingleFieldSort = 0, MuiltFieldSort = 1 };

// One grid column: database field, caption and how it is shown and filled.
struct TColInfo_vt {
    QString DbZdm; // field name, matched ignoring ASCII case
    QString CxXsm; // caption; the entry grid finds its columns by it
    int Lk = 80;   // width in pixels
    TDqfs_vt Dqfs = dqfsCenter;
    TSuJuLeiXin_vt Sjlx = sjlxWb;
    TLieXianShiFangShi XSFS = lxsXianShi;
    TLieTianXieFangShi TXfs = ltxTianXie;
    int XSWS = -1;     // decimals shown for sjlxXs; -1 where it does not apply
    bool SFZD = false; // read-only in the entry grid

    bool visibleInList() const { return XSFS == lxsXianShi || XSFS == lxsBiXian; }
    bool takenByEntryGrid() const { return TXfs == ltxTianXie || TXfs == ltxBiTian; }
    bool operator==(const TColInfo_vt &) const = default;
};

using TColinfos_vt = QList<TColInfo_vt>;

// Column model of one grid: ordered columns, sort state and frozen-column count.
// Grid-facing operations (filling and reading back Qt views) live with the grids.
class TCols_vt {
public:
    TColinfos_vt ColInfos;
    TStrArr_vt SortFields; // multi-column sort, highest priority first
    TStrArr_vt SortValues; // "asc"/"desc" per SortFields entry
    QString SortField;     // single-column sort
    QString SortValue;
    TSortType SortType = SingleFieldSort;

    int SuoDinLieSu() const { return FSuoDinLieSu; }
    void setSuoDinLieSu(int count) { FSuoDinLieSu = count; }
    int ColCount() const { return int(ColInfos.size()); }
    int GetColsCount() const { return ColCount(); }

    int IndexOfDbZdm(const QString &fieldName) const;
    int IndexOfCxXsm(const QString &caption) const;
    QString GetSql() const;
    bool SetSort(const QString &fdName);
    void SetSortFromStrLst(const QStringList &fieldNames);
    // Throws std::runtime_error with the file system's message when the file cannot be written.
    void SaveToFile(const QString &fileName);
    void SetFromFile(const QString &fileName);

private:
    int FSuoDinLieSu = 0;
};

// Default column sets fill an empty model.
using TLbzdSetProcedure = void (*)(TCols_vt &LbzdVar);
