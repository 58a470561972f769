// Keeps the system library valid while its sources arrive.
