# The compiled module holds everything; this package gives it its place beside the
# type stub (__init__.pyi) and the py.typed marker that editors and type checkers read.
from miran._core import *  # noqa: F401,F403
from miran._core import __all__, __doc__, __version__  # noqa: F401
