-- args: --csv
-- Statements in the client-only encodings, whose second bytes may be a
-- backslash (SJIS „ÇΩ, BIG5 ‰πà, GBK and GB18030 ‰πó end in 0x5C): each literal
-- ends where the server reads it, and the statement after it is one of its
-- own, on the next line or on the same one.
set client_encoding to 'SJIS';
select E'É\' as a;
select 2 as b;
select E'\É\' as c; select 3 as d;
set client_encoding to 'BIG5';
select E'§\' as a;
select 2 as b;
select E'\§\' as c; select 3 as d;
set client_encoding to 'GBK';
select E'Å\' as a;
select 2 as b;
select E'\Å\' as c; select 3 as d;
set client_encoding to 'GB18030';
select E'Å\' as a;
select 2 as b;
select E'\Å\' as c; select 3 as d;
set client_encoding to 'UTF8';
