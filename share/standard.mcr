' standard.mcr - an example: the bills of every month.
' Play it with F3, Play a Macro, and the date of the month's bills.
' Three lines an entry: category code, amount (negative: money out), note.

' housing
RE
-850.00
rent for the flat

' utilities
UT
-62.50
electricity
UT
-38.20
water and sewage

' phone and internet
PH
-45.00
phone and internet

' insurance
IN
-27.90
household insurance

' money in: the salary
SA
2400.00
monthly salary
