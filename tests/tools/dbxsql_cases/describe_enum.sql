-- An enum column as the sample database's orders.state: listed by \d and
-- described by \desc with the same length and precision, its longest label,
-- whichever labels the rows hold.
CREATE TYPE order_state AS ENUM ('open', 'paid', 'shipped');
CREATE TABLE orders (id int, state order_state NOT NULL DEFAULT 'open');
INSERT INTO orders VALUES (1, 'paid'), (2, 'open');
\d orders state
\desc SELECT state FROM orders
