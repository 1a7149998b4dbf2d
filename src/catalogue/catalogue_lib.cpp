// catalogue subsystem
