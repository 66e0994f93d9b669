-- filter: cat && od -An -c doc.bin
-- Transactions and isolation levels through the connection interface.
CREATE EXTENSION IF NOT EXISTS lo;
CREATE TABLE t (id int, doc lo);
\begin
INSERT INTO t VALUES (1, lo_from_bytea(0, 'inside'));
SELECT id, doc FROM t;
\rollback
SELECT count(*) AS after_rollback FROM t;
\isolation
\isolation repeatable-read
\isolation
\begin
SELECT current_setting('transaction_isolation') AS level;
INSERT INTO t VALUES (2, lo_from_bytea(0, 'kept'));
\commit
\isolation read-committed
\begin
SELECT current_setting('transaction_isolation') AS level;
\commit
SELECT id, doc FROM t;
\export 1 doc doc.bin
