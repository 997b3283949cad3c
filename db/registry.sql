-- Registry of the account sets (data/main.mdb).

-- One row per account set. The folder name is the key; the display name is
-- unique regardless of letter case.
create table ztlb (
    ztm varchar(60) constraint nn_ztlb_ztm not null,
    ztdir varchar(60) constraint nn_ztlb_ztdir not null,
    bz varchar(200),
    jlrq timestamp default current_timestamp,
    constraint pk_ztlb primary key (ztdir)
);

create unique index unq_ztlb_ztm on ztlb computed by (upper(ztm));

-- The password that guards account-set administration: exactly one row.
create table ztglmm (
    mm varchar(40)
);

-- Shipped as the digest of the default password 583 (salted PBKDF2-SHA256, as the
-- server writes it), never in clear.
insert into ztglmm (mm) values ('$p$cGVsbG9tYXIh$Zal9x-jEaKV69E9G7qgQbA');
