# The chart of bench/run: time (and peak memory) of the driver and of
# psqlODBC relative to raw libpq, per workload. Called by bench/report.sh
# with `data` (lines: "workload" driver_ratio odbc_ratio) and `output`.
set terminal pngcairo size 900,480 font "sans,11"
set output output
set title "Relative to raw libpq (1.0 = as fast / as small as libpq; lower is better)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set yrange [0:*]
set ylabel "ratio to libpq"
set grid ytics
set key outside top center horizontal
set offsets 0, 0, graph 0.08, 0
set xtics nomirror
set arrow from graph 0, first 1 to graph 1, first 1 nohead dashtype 2 linewidth 2 linecolor rgb "#444444"
plot data using 2:xtic(1) title "driver / libpq" linecolor rgb "#1f77b4", \
     '' using 3 title "psqlODBC / libpq" linecolor rgb "#ff7f0e", \
     '' using 0:2:(sprintf("%.2f", $2)) with labels offset -2.2,0.7 notitle, \
     '' using 0:3:(sprintf("%.2f", $3)) with labels offset 2.2,0.7 notitle
