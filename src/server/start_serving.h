#pragma once
// Starting the server role the one way the window and the command line both do it: start
// the controller and, once it runs, keep the device awake.
#include "server/foreground_keeper.h"
#include "server/server_controller.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace norvalin {

// True when the role runs. A failed start is left to the controller's error state and
// engages nothing. stillWanted, when given, is asked once the start ended: a caller that
// went away meanwhile (a closed page) keeps nothing awake. A keep-awake that fails is
// logged; the role runs on without it.
QCoro::Task<bool> startServingAwake(QPointer<ServerController> controller, std::shared_ptr<ForegroundKeeper> keeper,
                                    std::function<bool()> stillWanted = {});

} // namespace norvalin
