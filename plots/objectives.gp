# The three objectives as the programs evaluate them, in the same order of operations.
# Set before loading: objective (0, 1 or 2) and x_root (25 for gaminimize, 25.001 for
# gaminimize_asym).
f0(x, y) = cos(y * 0.17951958020513104) * (y / 3.0) + (sin(x * 0.08975979010256552) * (x / 3.0) + 2)
f1(x, y) = (x - 50) * (x - 50) + (y - 50) * (y - 50)
f2(x, y) = (x - x_root) * (x - 75) * (x - 50) * (x - 50) + (y - 25) * (y - 75) * (y - 50) * (y - 50)

# The fitness as the report prints it: truncated toward zero, then divided by 10000;
# objectives 0 and 1 are scaled by 10000 before the truncation, objective 2 is not.
fitness(x, y) = objective == 1 ? int(f1(x, y) * 10000) / 10000.0 : \
                objective == 2 ? int(f2(x, y)) / 10000.0 : \
                int(f0(x, y) * 10000) / 10000.0

domain_end = 104.8575
