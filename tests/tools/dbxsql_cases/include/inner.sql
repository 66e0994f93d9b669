-- Included by outer.sql (\ir) and by the include case (\i by its path).
SELECT 'inner' AS script, :'from' AS caller;
