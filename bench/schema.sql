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
