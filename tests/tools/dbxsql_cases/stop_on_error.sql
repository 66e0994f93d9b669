-- Without --continue-on-error the first failure ends the script.
SELECT 1 AS before;
SELECT 1/0;
SELECT 2 AS never;
