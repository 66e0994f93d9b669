-- The bench table: eight columns of mixed types, :rows rows (psql variable).
-- Every 7th note is null; the other values cover negative decimals, 64-bit
-- integers beyond 32 bits, doubles with all their digits and timestamps with
-- fractional seconds.
drop table if exists t;
create table t (
  id integer primary key,
  qty integer not null,
  big bigint not null,
  price numeric(12, 2) not null,
  score double precision not null,
  created timestamp not null,
  name varchar(40) not null,
  note text
);
insert into t
select i,
       i % 1000,
       i::bigint * 3000000007,
       ((i * 37) % 10000000) / 100.0 - 1000,
       sqrt(i::double precision),
       timestamp '2020-01-01' + i * interval '1.234567 second',
       'name ' || i,
       case when i % 7 = 0 then null else 'note ' || md5(i::text) end
from generate_series(1, :rows) as i;
vacuum (freeze, analyze) t;

-- The mixed table: what hosts read, a column of each logical type the
-- getters deliver. The first eight columns are the whole read measured
-- against libpq (int4, int8, numeric(12,2), text with nulls, timestamp,
-- bool, float8, date); the others are read one at a time for the table of
-- instructions a value of each getter.
drop table if exists m;
create table m (
  id integer primary key,
  big bigint not null,
  price numeric(12, 2) not null,
  note text,
  created timestamp not null,
  flag boolean not null,
  score double precision not null,
  day date not null,
  small smallint not null,
  ratio real not null,
  at time not null,
  stamp timestamptz not null,
  label varchar(40) not null,
  bytes bytea not null
);
insert into m
select i,
       i::bigint * 3000000007,
       ((i * 37) % 10000000) / 100.0 - 1000,
       case when i % 7 = 0 then null else 'note ' || md5(i::text) end,
       timestamp '2020-01-01' + i * interval '1.234567 second',
       i % 3 = 0,
       sqrt(i::double precision),
       date '1990-01-01' + i % 20000,
       (i % 65536 - 32768)::smallint,
       (i / 7.0)::real,
       time '00:00:00' + i * interval '0.917 second',
       timestamptz '2020-01-01 00:00:00+00' + i * interval '2.5 second',
       'label ' || i,
       decode(md5(i::text), 'hex')
from generate_series(1, :rows) as i;
vacuum (freeze, analyze) m;

-- The public benchmarks' large-value read: 100 rows of a 1 kB bytea.
drop table if exists bytes_1k;
create table bytes_1k (b bytea not null);
insert into bytes_1k
select substring(decode(repeat(md5(i::text), 63), 'hex') from 1 for 1000)
from generate_series(1, 100) as i;
vacuum (freeze, analyze) bytes_1k;
