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
