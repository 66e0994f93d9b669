-- args: -v owner="O'Brien \ co" -v "tbl=My Table" --continue-on-error
-- -v and \set set variables; :NAME is the value as it is, :'NAME' an SQL
-- literal (quotes doubled, E'' with backslashes doubled), :"NAME" an
-- identifier; nothing changes inside quotes, comments or a cast.
CREATE TABLE :"tbl" (id int, owner text);
INSERT INTO :"tbl" VALUES (1, :'owner');
SELECT id, owner, owner = :'owner' AS same, ':owner' AS quoted, 2::text AS cast
  FROM :"tbl"; -- :owner in a comment
\set n 41
\set expr :n + 1
SELECT :expr AS answer;
\set attack '''); DROP TABLE "My Table"; --'
SELECT :'attack' AS harmless;
SELECT count(*) AS still_there FROM :"tbl";
\set joined 'a b' c 'd''e'
\echo :joined :'joined' :"joined" ':joined' x:n
\echo -n no line end
\echo
\set
\unset expr
SELECT :expr;
\set 1bad x
\set ok-name x
\unset
