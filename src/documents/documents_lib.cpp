// documents subsystem
