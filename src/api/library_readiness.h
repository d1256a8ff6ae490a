// Whether the library's static objects are still alive. During process
// teardown (after static destructors have run) QVZEP_Init refuses to start.
#pragma once

bool LibraryStaticsAlive();
