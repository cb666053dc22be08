// The ground floor's state as a whole: one routine puts it back to its state
// at program start.
#pragma once

// No log hook (messages go to standard error), the default crash report
// file, the kernel's answer for a channel's peer and the usual channel write
// time-out, no exit hook and no pending fault. Signal handlers once
// installed, a loaded crash library and TLS slots handed out stay: the
// process keeps them until it ends.
void reset_os_state();
