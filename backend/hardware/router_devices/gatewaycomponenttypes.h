// Registration of every native gateway type that the gateway components under
// ":/tarvik/backend/hardware/router_devices/" use as their root, with the meter request
// names that meter components read and the Energomera meter root type, in the QML module
// "tarvik.backend" 1.0.
#pragma once

// Safe to call from any thread and more than once; call it before the host devices
// controller loads the gateway types.
void registerGatewayComponentQmlTypes();
