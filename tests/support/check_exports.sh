#!/bin/sh
# The driver library must define exactly one dynamic function symbol.
set -eu
syms=$(nm -D --defined-only "$1" | awk '$2 ~ /^[TtWwiI]$/ {print $3}')
if [ "$syms" != "getSQLDriverPOSTGRESQL" ]; then
  echo "unexpected exports:"; echo "$syms"; exit 1
fi
echo "exports: $syms"
