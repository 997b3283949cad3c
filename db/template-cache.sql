-- The client's local cache of the print templates of one account set (dymb.mdb).
-- It holds a copy of the account set's dymb rows and is refilled at every start,
-- so it takes them as they come (no key of its own).
create table dymb (
    mblx varchar(40),
    mbm varchar(100),
    mb blob sub_type binary
);

create index idx_dymb_mblx_mbm on dymb (mblx, mbm);
