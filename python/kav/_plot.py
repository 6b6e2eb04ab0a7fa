"""Pictures of results with matplotlib, imported only when one is drawn;
each function returns the axes it drew on."""


def _axes(ax):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt
    return plt.figure().add_subplot()


def plot_carlo(result, model, ax, alive):
    """Mean population with a band of one SE on either side, per model."""
    ax = _axes(ax)
    course = result.course
    names = course["model"].unique() if model is None else [model]
    mean, se = ("alive_mean", "alive_se") if alive else ("mean", "se")
    for name in names:
        rows = course[course["model"] == name]
        t = rows.index.to_numpy(dtype=float)
        m = rows[mean].to_numpy(dtype=float)
        s = rows[se].to_numpy(dtype=float)
        line, = ax.plot(t, m, label=f"{name} (mean)")
        ax.fill_between(t, m - s, m + s, color=line.get_color(), alpha=0.25, label=f"{name} (SE)")
    ax.set_xlabel("t")
    ax.set_ylabel("population" + (" of the non-extinct" if alive else ""))
    ax.legend()
    return ax


def plot_parameter_run(frame, parameter, variable, ax):
    """One curve of a variable against t per value of the parameter."""
    ax = _axes(ax)
    for value, rows in frame.groupby(parameter, sort=True):
        ax.plot(rows["t"].to_numpy(dtype=float), rows[variable].to_numpy(dtype=float),
                label=f"{parameter} = {float(value):g}")
    ax.set_xlabel("t")
    ax.set_ylabel(variable)
    ax.legend()
    return ax


def plot_spectrum(result, ax):
    ax = _axes(ax)
    ax.plot(result.frequency.astype(float), result.log_power.astype(float))
    ax.set_xlabel("frequency (cycles per step)")
    ax.set_ylabel(f"log10 power of {result.variable}")
    ax.set_title(f"spectral exponent {float(result.exponent):.4f}")
    return ax


def plot_landscape(result, ax):
    ax = _axes(ax)
    for level, rows in result.contours.groupby("level", sort=True):
        ax.plot(rows["x"].to_numpy(dtype=float), rows["y"].to_numpy(dtype=float), ".", markersize=2,
                label=f"lambda = {float(level):.4g}")
    ax.plot([float(result.x0)], [float(result.y0)], "k+", markersize=10, label="current point")
    ax.set_xlabel(result.x_name)
    ax.set_ylabel(result.y_name)
    ax.legend(fontsize="small")
    return ax


def plot_life_table(result, ax):
    """Survivorship l(x) and fertility m(x) against age x."""
    ax = _axes(ax)
    x = range(len(result.l))
    ax.plot(x, result.l.astype(float), label="l(x)")
    ax.plot(x, result.m.astype(float), label="m(x)")
    ax.set_xlabel("age x")
    ax.set_title(f"life table of {result.matrix} from stage {result.stage}")
    ax.legend()
    return ax


def plot_viability(result, model, ax, terminal):
    """Quasi-extinction risk curves with their 95 % Wilson bands."""
    ax = _axes(ax)
    kinds = [("interval_risk", "P(min N < x)")] + ([("terminal_risk", "P(N(T) < x)")] if terminal else [])
    for m in result.models:
        if model is not None and m.name != model:
            continue
        x = m.risks.index.to_numpy(dtype=float)
        for key, label in kinds:
            line, = ax.plot(x, m.risks[key].to_numpy(dtype=float), label=f"{m.name}: {label}")
            ax.fill_between(x, m.risks[key + "_low"].to_numpy(dtype=float),
                            m.risks[key + "_high"].to_numpy(dtype=float), color=line.get_color(), alpha=0.2,
                            label=f"{m.name}: 95% CI")
    ax.set_xlabel("threshold x")
    ax.set_ylabel("quasi-extinction risk")
    ax.set_ylim(0, 1)
    ax.legend(fontsize="small")
    return ax
