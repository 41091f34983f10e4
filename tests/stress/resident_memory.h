#pragma once

// The process's resident memory (VmRSS), in kilobytes; -1 where /proc does not tell.
long residentKilobytes();
