"""What help(), inspect.signature() and dir() show of the package: every
function and method with its real arguments and a docstring."""

import inspect
import pydoc

import pytest

import kmc2615
from kmc2615 import Axis, Card, sim
from kmc2615._table import FUNCTIONS, LIBRARY_FUNCTIONS

VARIADIC = (inspect.Parameter.VAR_POSITIONAL, inspect.Parameter.VAR_KEYWORD)


def _names(signature):
    assert not any(p.kind in VARIADIC for p in signature.parameters.values()), signature
    return list(signature.parameters)


def _inputs(name):
    return [p.name for p in FUNCTIONS[name].params if not p.is_pointer and p.name != "out"]


def test_the_simulator_functions_show_their_arguments_and_documents():
    for name in sim.__all__:
        function = getattr(sim, name)
        if inspect.isclass(function):
            continue
        if name == "simulator":
            assert _names(inspect.signature(function)) == []
            continue
        method = getattr(sim.Simulator, name)
        assert _names(inspect.signature(function)) == _names(inspect.signature(method))[1:], name
        assert function.__doc__ and function.__doc__ == method.__doc__, name
        assert function.__name__ == name
    page = pydoc.render_doc(sim.set_input, renderer=pydoc.plaintext)
    assert "set_input(card: 'int', input, level, *, at: 'float | None' = None" in page
    assert "*args" not in page


def test_the_module_functions_show_the_c_arguments():
    for fn in LIBRARY_FUNCTIONS:
        flat = getattr(kmc2615, fn.name)
        assert _names(inspect.signature(flat)) == [p.name for p in fn.inputs], fn.name
        assert fn.declaration in flat.__doc__


# The methods of each library function on the objects that supply its leading arguments.
METHODS = [
    (Axis, ("card", "axis")),
    (Card, ("card",)),
]


@pytest.mark.parametrize("cls, leading", METHODS)
def test_the_library_methods_of_cards_and_axes_are_listed_and_documented(card, cls, leading):
    obj = card if cls is Card else card.axis(2)
    expected = [
        fn for fn in LIBRARY_FUNCTIONS if tuple(p.name for p in fn.params[: len(leading)]) == leading
    ]
    assert len(expected) > 50
    listed = set(dir(obj))
    for fn in expected:
        assert fn.name in listed, fn.name
        method = getattr(obj, fn.name)
        if fn.name in cls.__dict__ and not hasattr(cls.__dict__[fn.name], "__signature__"):
            continue  # one of the class's own (read_bit, write_bit, get_out)
        assert _names(inspect.signature(method)) == _inputs(fn.name)[len(leading):], fn.name
        assert fn.declaration in method.__doc__
        assert method.__qualname__ == f"{cls.__name__}.{fn.name}"
    page = pydoc.render_doc(obj.pmove, renderer=pydoc.plaintext)
    assert "partial" not in page
    assert ("pmove(pulses)" if cls is Axis else "pmove(axis, pulses)") in page
    assert card.axis(2).get_home_status() == (0, 0)
    with pytest.raises(AttributeError):
        obj.kmcsim_reset  # the simulator's functions are kmc2615.sim's


@pytest.mark.parametrize("cls", [Card, Axis, sim.Simulator, kmc2615.Library])
def test_every_public_method_and_property_has_a_docstring(cls):
    for name, member in vars(cls).items():
        if name.startswith("_") or not (callable(member) or isinstance(member, property)):
            continue
        assert inspect.getdoc(member), f"{cls.__name__}.{name}"
