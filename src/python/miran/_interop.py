# What ties a result to the notebook's other tools: pandas and scikit-rf, each imported
# only when asked for, so that the module itself needs numpy alone.
import numpy as np


def _need(module, debian):
    try:
        return __import__(module)
    except ImportError as e:
        raise ImportError(f"this needs {module}, which is not installed (Debian: {debian})") from e


def _column(value):
    """A grid's values in grid order, masked points as NaN."""
    a = np.ma.asanyarray(value)
    if a.dtype.kind in "fc":
        return np.ma.filled(a, np.nan).ravel()
    if a.dtype.kind in "iub":
        return np.ma.filled(a.astype(float), np.nan).ravel()
    return np.ma.getdata(a).ravel()


def to_dataframe(self, table=None):
    pd = _need("pandas", "python3-pandas")
    swept = "status" in self and np.ndim(self["status"]) > 0
    if not swept:
        if table is not None:
            return pd.DataFrame({k: np.asarray(v) for k, v in self[_table_name(self, table)].items()})
        row = {k: v for k, v in self.inputs.items()}
        row.update({k: v for k, v in self.items() if not isinstance(v, dict)})
        return pd.DataFrame([row])
    grid = np.shape(self["status"])
    # The swept inputs first (the result holds them as grids), then outputs and status.
    names = [k for k in self.inputs if k in self and np.shape(self[k]) == grid]
    names += [k for k, v in self.items() if k not in names and k != "status" and not isinstance(v, dict)]
    if table is None:
        return pd.DataFrame({k: _column(self[k]) for k in names + ["status"]})
    t = self[_table_name(self, table)]
    rows = next(iter(t.values())).shape[-1] if t else 0
    lead = {k: np.repeat(_column(self[k]), rows) for k in names if k in self.inputs}
    lead["row"] = np.tile(np.arange(rows), int(np.prod(grid)))
    lead.update({k: _column(v) for k, v in t.items()})
    return pd.DataFrame(lead)


def _table_name(result, table):
    if not isinstance(result.get(table), dict):
        tables = [k for k, v in result.items() if isinstance(v, dict)]
        raise ValueError(f"{result.analysis} has no table {table!r} (its tables: {', '.join(tables) or 'none'})")
    return table


def to_network(result, z0_ohm=None):
    skrf = _need("skrf", "python3-scikit-rf")
    import miran

    text = miran.touchstone(result, z0_ohm=z0_ohm)
    f, s = [], []
    z0 = 50.0
    for line in text.splitlines():
        if line.startswith("!") or not line.strip():
            continue
        words = line.split()
        if words[0] == "#":
            z0 = float(words[-1])
            continue
        f.append(float(words[0]))
        s.append(complex(float(words[1]), float(words[2])))
    network = skrf.Network(
        frequency=skrf.Frequency.from_f(np.array(f), unit="ghz"),
        s=np.array(s, dtype=complex).reshape(-1, 1, 1),
        z0=z0,
        name=result.analysis,
    )
    return network

