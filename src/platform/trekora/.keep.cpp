// Keeps the AR layer a valid library while its sources arrive.
