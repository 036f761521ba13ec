"""A user's first script with the installed Python package: connects the default
network, homes and moves X, and says which library it loaded and from where the
package came. Run by install_check.sh with an installation's interpreter."""
import vela
from vela._library import LIBRARIES

x = vela.Axis("X", unit="deg", model="K5")
with vela.connect():
    x.servo_on()
    x.home()
    x.move(90.0)
    print(f"position {x.feedback_pos():.3f}")
x.close()
print(f"library {LIBRARIES.axis_path}")
print(f"package {vela.__file__}")
