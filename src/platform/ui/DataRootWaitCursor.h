#pragma once
// The busy cursor while a copy waits for the lock of a shared data root (DataRootLock): the
// wait lasts at most a few seconds, during which the window shows that it is working.
namespace ksrapo {

// Installs the cursor as DataRootLock's wait indicator; called once by a program with windows.
void showBusyCursorWhileWaitingForDataRoot();

} // namespace ksrapo
