-- Template of an account-set database (data/data.mdb). A new account set starts
-- as a byte copy of the file made from this script, so it holds every table,
-- view and constraint an account set needs, and no documents.
--
-- Text columns are VARCHAR and longer than the entry forms allow. Constraints
-- carry explicit names: error texts show them, and UNQ1_BHGZ is recognised by
-- the client. Flags are integers where 1 means true.

-- Delivery-note header, one row per document.
create table shdzb (
    lsh varchar(17) constraint nn_shdzb_lsh not null,
    djbh varchar(40) constraint nn_shdzb_djbh not null,
    ddh varchar(40),
    khmc varchar(100),
    jsr varchar(40),
    djje numeric(18,4),
    ywrq date,
    lrsj timestamp,
    lry varchar(40),
    bz varchar(200),
    yx integer default 1 constraint nn_shdzb_yx not null,
    ydy integer default 0 constraint nn_shdzb_ydy not null,
    yrz integer default 0 constraint nn_shdzb_yrz not null,
    constraint pk_shdzb primary key (lsh),
    constraint unq_shdzb_djbh unique (djbh),
    constraint chk_shdzb_yx check (yx in (0, 1)),
    constraint chk_shdzb_ydy check (ydy in (0, 1)),
    constraint chk_shdzb_yrz check (yrz in (0, 1))
);

-- The list pages with "order by djbh desc" and the numbering reads the highest
-- number the same way; Firebird walks an index only in its own direction.
create descending index idx_shdzb_djbh_desc on shdzb (djbh);
create index idx_shdzb_ywrq on shdzb (ywrq);
create index idx_shdzb_khmc on shdzb (khmc);
-- Handler conditions of the list and batch settlement by handler.
create index idx_shdzb_jsr on shdzb (jsr);

-- Delivery-note lines; deleting a header deletes its lines.
create table shdcb (
    lsh varchar(17) constraint nn_shdcb_lsh not null,
    xh integer,
    spmc varchar(100),
    xhgg varchar(100),
    dw varchar(20),
    dj numeric(18,4),
    sl numeric(18,4),
    je numeric(18,4),
    bz varchar(200),
    constraint fk_shdcb_shdzb foreign key (lsh) references shdzb (lsh) on delete cascade
);

-- Lines with their header, for statistics and reconciliation (read only).
-- bz is the line's remark.
create view shdMxSt (lsh, djbh, ddh, khmc, jsr, yx, ywrq, lry, ydy, yrz, xh, spmc, xhgg, dw, dj, sl, je, bz) as
select z.lsh, z.djbh, z.ddh, z.khmc, z.jsr, z.yx, z.ywrq, z.lry, z.ydy, z.yrz,
       c.xh, c.spmc, c.xhgg, c.dw, c.dj, c.sl, c.je, c.bz
from shdcb c
join shdzb z on z.lsh = c.lsh;

-- Word lists. A word is listed once: remembering words while saving inserts
-- every word and relies on the insert of a known one failing. Remembered words
-- come without a position (xh NULL).
create table khmc (
    xh integer,
    khmc varchar(100) constraint nn_khmc_khmc not null,
    constraint unq_khmc unique (khmc)
);

create table spmc (
    xh integer,
    spmc varchar(100) constraint nn_spmc_spmc not null,
    constraint unq_spmc unique (spmc)
);

create table xhgg (
    xh integer,
    xhgg varchar(100) constraint nn_xhgg_xhgg not null,
    constraint unq_xhgg unique (xhgg)
);

create table cydw (
    xh integer,
    cydw varchar(20) constraint nn_cydw_cydw not null,
    constraint unq_cydw unique (cydw)
);

-- Operators. mm is the MD5 digest of the password (NULL or empty: no password);
-- qx holds one character per right.
create table czy (
    ygxm varchar(40) constraint nn_czy_ygxm not null,
    mm varchar(32),
    qx varchar(400),
    constraint unq_czy_ygxm unique (ygxm)
);

-- Numbering rules: prefix and layout ("4223": year, month, day and running digits).
create table bhgz (
    stm varchar(31) constraint nn_bhgz_stm not null,
    qz varchar(20),
    bhw varchar(10),
    constraint unq1_bhgz unique (qz)
);

-- System settings: one row, written by the settings dialog. The template ships
-- none; the client falls back to its defaults.
create table xtsz (
    djxsw integer,
    slxsw integer,
    jexsw integer,
    gsm varchar(100),
    gsdz varchar(120),
    lxr varchar(40),
    dh varchar(60),
    cz varchar(40),
    yb varchar(20),
    wz varchar(100),
    yj varchar(60),
    zdjxsp integer,
    zdjxxh integer,
    zdjxkh integer,
    zdjxdw integer
);

-- Print templates, by kind and name.
create table dymb (
    mblx varchar(40) constraint nn_dymb_mblx not null,
    mbm varchar(100) constraint nn_dymb_mbm not null,
    mb blob sub_type binary,
    constraint unq_dymb unique (mblx, mbm)
);

-- The delivery-note rule as the server numbers without a rule ("No." with a
-- four-digit year, month, day and three running digits), so the rule dialog
-- shows what is really used.
insert into bhgz (stm, qz, bhw) values ('shdzb', 'No.', '4223');
