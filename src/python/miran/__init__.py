# The compiled module holds the analyses; this package gives it its place beside the
# type stub (__init__.pyi) and the py.typed marker that editors and type checkers read,
# and adds the ties to pandas and scikit-rf (miran/_interop.py).
from miran._core import *  # noqa: F401,F403
from miran._core import Result, __all__, __doc__, __version__, help  # noqa: F401
from miran._interop import to_dataframe as _to_dataframe
from miran._interop import to_network  # noqa: F401

from miran import _core

# Their docstrings are written beside the others, from the same texts as the stub's.
_to_dataframe.__doc__ = _core._to_dataframe_doc
to_network.__doc__ = _core._to_network_doc
Result.to_dataframe = _to_dataframe
__all__ = [*__all__, "to_network"]
del _to_dataframe
