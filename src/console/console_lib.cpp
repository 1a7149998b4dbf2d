// console subsystem
