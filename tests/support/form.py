"""The window's form (resources/Unit1.ui, the Qt Designer file the program is built from): its client size
and where its controls are, for the tests and benchmarks that act on the window without checking its
geometry. (Where the window lands on the screen is the program's own choice, not the form's.)

    form = Form(path)
    form.client_size, form.places["FlatButton1"], form.middle("FlatEdit1"), form.colour("Label1", "...")
"""

from collections import namedtuple
from xml.etree import ElementTree

Rect = namedtuple("Rect", "x y width height")


class Form:
    """The form at path: `client_size` (width, height), and `places`, each control's Rect in the window's
    client coordinates by its object name."""

    def __init__(self, path):
        window = ElementTree.parse(path).getroot().find("widget")
        self.client_size = tuple(int(window.find(f"property[@name='geometry']/rect/{side}").text)
                                 for side in ("width", "height"))
        self.places = {}
        self._widgets = {}
        self._place_children(window, 0, 0)

    def _place_children(self, parent, parent_x, parent_y):
        for widget in parent.findall("widget"):
            rect = widget.find("property[@name='geometry']/rect")
            x, y, width, height = (int(rect.find(side).text) for side in Rect._fields)
            name = widget.get("name")
            self.places[name] = Rect(parent_x + x, parent_y + y, width, height)
            self._widgets[name] = widget
            self._place_children(widget, parent_x + x, parent_y + y)

    def middle(self, name):
        """The middle of the control, in client coordinates (halves rounded down)."""
        place = self.places[name]
        return place.x + place.width // 2, place.y + place.height // 2

    def colour(self, name, property_name):
        """The colour property of the control as (red, green, blue), or None where the form sets none."""
        colour = self._widgets[name].find(f"property[@name='{property_name}']/color")
        if colour is None:
            return None
        return tuple(int(colour.find(part).text) for part in ("red", "green", "blue"))

    def number(self, name, property_name):
        """The number property of the control, or None where the form sets none."""
        number = self._widgets[name].find(f"property[@name='{property_name}']/number")
        return None if number is None else int(number.text)
