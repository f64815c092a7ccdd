// The built-in tables of room objects and static room objects.
//
// Every object's id, name and first room are fixed. Boxes, directions and walk points are known
// only for the map items, their return buttons, the inventory objects and a few room objects;
// the others have an empty box (it contains no point) and no walk point until their rooms' data
// give them theirs.

#include "frellington/room_objects.h"

namespace Frellington {

// An empty box: its left edge lies right of its right edge.
#define NO_BOX 1, 1, 0, 0, 0, 0, 0

// A row's position is its object id, repeated in the comment at its end, so inserting or moving a
// row renumbers what follows. Names repeat (46 and 80 are both guitars), so only the id identifies
// an object. Rows don't strictly follow room order: room 9 comes after room 16. In room 0, point
// (100, 50) hits row 78, since 76 <= 100 <= 175 and 37 <= 50 <= 78; its walk point is (168, 92)
// with direction 5. The seven return buttons share one box, and the room number alone tells them
// apart.
const RoomObject kRoomObjects[kRoomObjectCount] = {
	{ 100, "nq", 66, 21, 105, 48, 0, 0, 0 }, // 0
	{ 100, "wq", NO_BOX }, // 1
	{ 100, "ash", NO_BOX }, // 2
	{ 100, "mil", NO_BOX }, // 3
	{ 100, "dt", NO_BOX }, // 4
	{ 100, "sea", NO_BOX }, // 5
	{ 100, "return", 118, 181, 203, 193, 0, 0, 0 }, // 6
	{ 101, "cable stat.", NO_BOX }, // 7
	{ 101, "ad agency", NO_BOX }, // 8
	{ 101, "Liora", NO_BOX }, // 9
	{ 102, "inventor", NO_BOX }, // 10
	{ 102, "Bexel", NO_BOX }, // 11
	{ 102, "donut shop", NO_BOX }, // 12
	{ -2, "Marva", NO_BOX }, // 13
	{ 103, "Relay 47", NO_BOX }, // 14
	{ 104, "Mayor", NO_BOX }, // 15
	{ 104, "Halvard", NO_BOX }, // 16
	{ 105, "junk mart", NO_BOX }, // 17
	{ 105, "city hall", NO_BOX }, // 18
	{ 105, "unemp. off.", NO_BOX }, // 19
	{ 106, "Pazo", NO_BOX }, // 20
	{ 106, "Pruett", NO_BOX }, // 21
	{ 101, "return", 118, 181, 203, 193, 0, 0, 0 }, // 22
	{ 102, "return", 118, 181, 203, 193, 0, 0, 0 }, // 23
	{ 103, "return", 118, 181, 203, 193, 0, 0, 0 }, // 24
	{ 104, "return", 118, 181, 203, 193, 0, 0, 0 }, // 25
	{ 105, "return", 118, 181, 203, 193, 0, 0, 0 }, // 26
	{ 106, "return", 118, 181, 203, 193, 0, 0, 0 }, // 27
	{ 99, "dollar", 0, 0, 0, 0, 0, 0, 0 }, // 28
	{ -2, "unused ticket", 0, 0, 0, 0, 0, 0, 0 }, // 29
	{ -2, "losing ticket", 0, 0, 0, 0, 0, 0, 0 }, // 30
	{ -2, "fresh donut", 0, 0, 0, 0, 0, 0, 0 }, // 31
	{ -2, "day-old donut", 0, 0, 0, 0, 0, 0, 0 }, // 32
	{ -2, "hockey stick", 0, 0, 0, 0, 0, 0, 0 }, // 33
	{ -2, "POTATO chip", 0, 0, 0, 0, 0, 0, 0 }, // 34
	{ -2, "empty pail", 0, 0, 0, 0, 0, 0, 0 }, // 35
	{ -2, "final contract", 0, 0, 0, 0, 0, 0, 0 }, // 36
	{ -2, "sewer map", 0, 0, 0, 0, 0, 0, 0 }, // 37
	{ 99, "drumstick", 0, 0, 0, 0, 0, 0, 0 }, // 38
	{ -2, "lucky sausage", 0, 0, 0, 0, 0, 0, 0 }, // 39
	{ -2, "pail of water", 0, 0, 0, 0, 0, 0, 0 }, // 40
	{ -2, "old donuts", 0, 0, 0, 0, 0, 0, 0 }, // 41
	{ -2, "set of keys", 0, 0, 0, 0, 0, 0, 0 }, // 42
	{ -2, "top hat", 0, 0, 0, 0, 0, 0, 0 }, // 43
	{ -2, "ticket to Rome", 0, 0, 0, 0, 0, 0, 0 }, // 44
	{ -2, "plungers", 0, 0, 0, 0, 0, 0, 0 }, // 45
	{ -2, "guitar", 0, 0, 0, 0, 0, 0, 0 }, // 46
	{ -2, "merrifest list", 0, 0, 0, 0, 0, 0, 0 }, // 47
	{ -2, "cape", 0, 0, 0, 0, 0, 0, 0 }, // 48
	{ -2, "tube", 0, 0, 0, 0, 0, 0, 0 }, // 49
	{ -2, "beaker of acid", 0, 0, 0, 0, 0, 0, 0 }, // 50
	{ -2, "laundry basket", 0, 0, 0, 0, 0, 0, 0 }, // 51
	{ -2, "squirt gun", 0, 0, 0, 0, 0, 0, 0 }, // 52
	{ -2, "winning ticket", 0, 0, 0, 0, 0, 0, 0 }, // 53
	{ -2, "chain", 0, 0, 0, 0, 0, 0, 0 }, // 54
	{ -2, "empty beaker", 0, 0, 0, 0, 0, 0, 0 }, // 55
	{ -2, "clothes", 0, 0, 0, 0, 0, 0, 0 }, // 56
	{ -2, "weapon", 0, 0, 0, 0, 0, 0, 0 }, // 57
	{ -2, "board", 0, 0, 0, 0, 0, 0, 0 }, // 58
	{ -2, "drum", 0, 0, 0, 0, 0, 0, 0 }, // 59
	{ -2, "pass card", 0, 0, 0, 0, 0, 0, 0 }, // 60
	{ -2, "memo", 0, 0, 0, 0, 0, 0, 0 }, // 61
	{ -2, "Plon Kit (tm)", 0, 0, 0, 0, 0, 0, 0 }, // 62
	{ -2, "jawbreakers", 0, 0, 0, 0, 0, 0, 0 }, // 63
	{ -2, "drum o' grease", 0, 0, 0, 0, 0, 0, 0 }, // 64
	{ -2, "lunch box", 0, 0, 0, 0, 0, 0, 0 }, // 65
	{ -2, "Lior' contract", 0, 0, 0, 0, 0, 0, 0 }, // 66
	{ -2, "candy bar", 0, 0, 0, 0, 0, 0, 0 }, // 67
	{ -2, "gum", 0, 0, 0, 0, 0, 0, 0 }, // 68
	{ -2, "sinus potion", 0, 0, 0, 0, 0, 0, 0 }, // 69
	{ -2, "extension cord", 0, 0, 0, 0, 0, 0, 0 }, // 70
	{ -2, "contract", 0, 0, 0, 0, 0, 0, 0 }, // 71
	{ -2, "manhole cover", 0, 0, 0, 0, 0, 0, 0 }, // 72
	{ -2, "remote control", 0, 0, 0, 0, 0, 0, 0 }, // 73
	{ -2, "rope", 0, 0, 0, 0, 0, 0, 0 }, // 74
	{ -2, "$50,000", 0, 0, 0, 0, 0, 0, 0 }, // 75
	{ -2, "business cards", 0, 0, 0, 0, 0, 0, 0 }, // 76
	{ -2, "cheese pizza", 0, 0, 0, 0, 0, 0, 0 }, // 77
	{ 0, "stairs", 76, 37, 175, 78, 5, 168, 92 }, // 78
	{ 0, "couch", NO_BOX }, // 79
	{ 0, "guitar", 18, 84, 41, 123, 6, 52, 124 }, // 80
	{ 0, "chair", NO_BOX }, // 81
	{ 0, "laundry basket", NO_BOX }, // 82
	{ -2, "school clothes", NO_BOX }, // 83
	{ -2, "laundry basket", NO_BOX }, // 84
	{ 0, "cue cards", NO_BOX }, // 85
	{ 0, "camera", NO_BOX }, // 86
	{ 0, "laundry room", NO_BOX }, // 87
	{ 0, "hockey stick", NO_BOX }, // 88
	{ 1, "exit", NO_BOX }, // 89
	{ -2, "Dr. Wimble", NO_BOX }, // 90
	{ -2, "machine", NO_BOX }, // 91
	{ -2, "extension cord", NO_BOX }, // 92
	{ -2, "Dr. Wimble", NO_BOX }, // 93
	{ 1, "robot", NO_BOX }, // 94
	{ -2, "lock", NO_BOX }, // 95
	{ 1, "lever", NO_BOX }, // 96
	{ 1, "mice", NO_BOX }, // 97
	{ 1, "?????", NO_BOX }, // 98
	{ 1, "screen", NO_BOX }, // 99
	{ 1, "window", NO_BOX }, // 100
	{ 1, "plon kit", NO_BOX }, // 101
	{ 1, "display", NO_BOX }, // 102
	{ 1, "cabinet", NO_BOX }, // 103
	{ -2, "remote control", NO_BOX }, // 104
	{ -2, "safe", NO_BOX }, // 105
	{ 1, "boxes", NO_BOX }, // 106
	{ 1, "file cabinet", NO_BOX }, // 107
	{ 1, "outlet", NO_BOX }, // 108
	{ 2, "exit", NO_BOX }, // 109
	{ 2, "booths", NO_BOX }, // 110
	{ 2, "biker gang", NO_BOX }, // 111
	{ 2, "girls", NO_BOX }, // 112
	{ 2, "tables", NO_BOX }, // 113
	{ 2, "tables", NO_BOX }, // 114
	{ 2, "donut case", NO_BOX }, // 115
	{ -2, "box of donuts", NO_BOX }, // 116
	{ -2, "donut", NO_BOX }, // 117
	{ 2, "waitress", NO_BOX }, // 118
	{ 2, "counter", NO_BOX }, // 119
	{ 2, "counter", NO_BOX }, // 120
	{ 2, "kitchen", NO_BOX }, // 121
	{ 2, "kitchen door", NO_BOX }, // 122
	{ 3, "car", NO_BOX }, // 123
	{ 3, "protesters", NO_BOX }, // 124
	{ 3, "entrance", NO_BOX }, // 125
	{ 3, "stairs", NO_BOX }, // 126
	{ 3, "satdish", NO_BOX }, // 127
	{ -2, "space", NO_BOX }, // 128
	{ 3, "grill", NO_BOX }, // 129
	{ 4, "exit", NO_BOX }, // 130
	{ -2, "drumstick", NO_BOX }, // 131
	{ -2, "chain", NO_BOX }, // 132
	{ -2, "cheese", NO_BOX }, // 133
	{ -2, "drumstick", NO_BOX }, // 134
	{ -2, "chain", NO_BOX }, // 135
	{ 4, "castle door", NO_BOX }, // 136
	{ 4, "the boss", NO_BOX }, // 137
	{ 4, "office", NO_BOX }, // 138
	{ 4, "castle", NO_BOX }, // 139
	{ 4, "shade", NO_BOX }, // 140
	{ 4, "sign", NO_BOX }, // 141
	{ 4, "desks", NO_BOX }, // 142
	{ 4, "desk", NO_BOX }, // 143
	{ 4, "drafting board", NO_BOX }, // 144
	{ 5, "exit", NO_BOX }, // 145
	{ 5, "dresser", NO_BOX }, // 146
	{ 5, "fan", NO_BOX }, // 147
	{ 5, "bed", NO_BOX }, // 148
	{ 5, "mirror", NO_BOX }, // 149
	{ 6, "Jollycart", NO_BOX }, // 150
	{ 6, "front door", NO_BOX }, // 151
	{ 6, "gate", NO_BOX }, // 152
	{ 6, "garage", NO_BOX }, // 153
	{ 6, "dog", NO_BOX }, // 154
	{ -2, "rope", NO_BOX }, // 155
	{ 6, "beam", NO_BOX }, // 156
	{ -2, "rope", NO_BOX }, // 157
	{ -2, "seat", NO_BOX }, // 158
	{ 6, "window", NO_BOX }, // 159
	{ 6, "flower bed", NO_BOX }, // 160
	{ 6, "flower bed", NO_BOX }, // 161
	{ 7, "front door", NO_BOX }, // 162
	{ 7, "billboard", NO_BOX }, // 163
	{ -2, "billboard", NO_BOX }, // 164
	{ 7, "car", NO_BOX }, // 165
	{ 7, "protesters", NO_BOX }, // 166
	{ 7, "satellite dish", NO_BOX }, // 167
	{ 7, "window", NO_BOX }, // 168
	{ 7, "window", NO_BOX }, // 169
	{ 7, "window", NO_BOX }, // 170
	{ 8, "door", NO_BOX }, // 171
	{ 8, "hallway", 0, 74, 20, 149, 6, -10, 134 }, // 172
	{ 8, "bush", NO_BOX }, // 173
	{ 8, "painting", NO_BOX }, // 174
	{ 8, "painting", NO_BOX }, // 175
	{ 8, "closet", NO_BOX }, // 176
	{ 8, "staircase", NO_BOX }, // 177
	{ 8, "fountain", NO_BOX }, // 178
	{ 8, "painting", NO_BOX }, // 179
	{ 8, "divan", NO_BOX }, // 180
	{ 10, "salesgirl", 134, 14, 185, 86, 0, -1, -1 }, // 181
	{ 10, "gum", NO_BOX }, // 182
	{ 10, "jawbreakers", NO_BOX }, // 183
	{ 10, "cigarettes", NO_BOX }, // 184
	{ 10, "sign", NO_BOX }, // 185
	{ 10, "hot dogs", NO_BOX }, // 186
	{ 10, "newspapers", NO_BOX }, // 187
	{ 10, "magazines", NO_BOX }, // 188
	{ 10, "exit", NO_BOX }, // 189
	{ -2, "ticket", NO_BOX }, // 190
	{ -2, "candy bar", NO_BOX }, // 191
	{ -2, "extension cord", NO_BOX }, // 192
	{ -2, "plon kit", NO_BOX }, // 193
	{ 11, "car", 0, 90, 60, 149, 6, 40, 140 }, // 194
	{ 11, "outlet", NO_BOX }, // 195
	{ 11, "lamp post", NO_BOX }, // 196
	{ 11, "lamp posts", NO_BOX }, // 197
	{ 11, "lamp posts", NO_BOX }, // 198
	{ 11, "entrance", NO_BOX }, // 199
	{ -2, "manhole cover", NO_BOX }, // 200
	{ -2, "manhole", NO_BOX }, // 201
	{ 11, "fountain", NO_BOX }, // 202
	{ 11, "fountain", NO_BOX }, // 203
	{ 11, "City Hall", NO_BOX }, // 204
	{ 12, "exit", NO_BOX }, // 205
	{ -2, "Osmer", NO_BOX }, // 206
	{ -2, "man", NO_BOX }, // 207
	{ 12, "skeleton", NO_BOX }, // 208
	{ 12, "man", NO_BOX }, // 209
	{ 12, "man", NO_BOX }, // 210
	{ -2, "woman", NO_BOX }, // 211
	{ -2, "farmer", NO_BOX }, // 212
	{ 12, "gate", NO_BOX }, // 213
	{ 12, "display", NO_BOX }, // 214
	{ 12, "offices", NO_BOX }, // 215
	{ 12, "chairs", NO_BOX }, // 216
	{ 12, "chairs", NO_BOX }, // 217
	{ 13, "exit", NO_BOX }, // 218
	{ 13, "Pazo", NO_BOX }, // 219
	{ 13, "front desk", NO_BOX }, // 220
	{ 13, "hallway", NO_BOX }, // 221
	{ 13, "candle", NO_BOX }, // 222
	{ 13, "candle", NO_BOX }, // 223
	{ 13, "candle", NO_BOX }, // 224
	{ 13, "candle", NO_BOX }, // 225
	{ 13, "table", NO_BOX }, // 226
	{ 13, "table", NO_BOX }, // 227
	{ 13, "table", NO_BOX }, // 228
	{ 13, "stage", NO_BOX }, // 229
	{ 14, "loading dock", NO_BOX }, // 230
	{ 14, "car", NO_BOX }, // 231
	{ -2, "robot", NO_BOX }, // 232
	{ 14, "billboard", NO_BOX }, // 233
	{ -2, "billboard", NO_BOX }, // 234
	{ 14, "bench", NO_BOX }, // 235
	{ 14, "entrance", NO_BOX }, // 236
	{ 15, "receptionist", NO_BOX }, // 237
	{ 15, "front desk", NO_BOX }, // 238
	{ 15, "sign", NO_BOX }, // 239
	{ 15, "door", NO_BOX }, // 240
	{ 15, "sign", NO_BOX }, // 241
	{ 15, "pictures", NO_BOX }, // 242
	{ 15, "door", NO_BOX }, // 243
	{ 15, "T.V.", NO_BOX }, // 244
	{ 15, "magazines", NO_BOX }, // 245
	{ 15, "trophies", NO_BOX }, // 246
	{ 15, "front door", NO_BOX }, // 247
	{ 16, "door", NO_BOX }, // 248
	{ 16, "clothes rack", NO_BOX }, // 249
	{ 16, "clothes rack", NO_BOX }, // 250
	{ 16, "magician's cape", NO_BOX }, // 251
	{ 16, "clothes rack", NO_BOX }, // 252
	{ 16, "top hat", NO_BOX }, // 253
	{ 16, "window", NO_BOX }, // 254
	{ 9, "exit", NO_BOX }, // 255
	{ 9, "Halvard", NO_BOX }, // 256
	{ 9, "man", NO_BOX }, // 257
	{ 9, "counter", NO_BOX }, // 258
	{ 9, "horror section", NO_BOX }, // 259
	{ 9, "comedy section", NO_BOX }, // 260
	{ 9, "new releases", NO_BOX }, // 261
	{ 9, "display", NO_BOX }, // 262
	{ 18, "exit", NO_BOX }, // 263
	{ 18, "loose tube", NO_BOX }, // 264
	{ 18, "pizza machine", NO_BOX }, // 265
	{ 18, "oven", NO_BOX }, // 266
	{ 18, "piece of pizza", NO_BOX }, // 267
	{ 19, "robot", NO_BOX }, // 268
	{ -2, "Pruett", NO_BOX }, // 269
	{ 19, "store", NO_BOX }, // 270
	{ 19, "billboard", NO_BOX }, // 271
	{ -2, "billboard", NO_BOX }, // 272
	{ 19, "warehouse", NO_BOX }, // 273
	{ 19, "car", NO_BOX }, // 274
	{ -2, "man", NO_BOX }, // 275
	{ 20, "exit", NO_BOX }, // 276
	{ -2, "crate", NO_BOX }, // 277
	{ -2, "POTATO chip", NO_BOX }, // 278
	{ -2, "remains", NO_BOX }, // 279
	{ 20, "lockers", NO_BOX }, // 280
	{ 20, "clock", NO_BOX }, // 281
	{ 20, "munchies", NO_BOX }, // 282
	{ 20, "food", NO_BOX }, // 283
	{ 21, "foyer", 299, 49, 319, 149, 1, 335, 134 }, // 284
	{ 21, "office", NO_BOX }, // 285
	{ 21, "mirror", NO_BOX }, // 286
	{ 21, "mirror", NO_BOX }, // 287
	{ 21, "torch", NO_BOX }, // 288
	{ 21, "torch", NO_BOX }, // 289
	{ 21, "pictures", NO_BOX }, // 290
	{ 22, "hallway", NO_BOX }, // 291
	{ 22, "map", NO_BOX }, // 292
	{ 22, "cabinet", NO_BOX }, // 293
	{ 22, "cabinet", NO_BOX }, // 294
	{ 22, "desk", NO_BOX }, // 295
	{ 22, "chairs", NO_BOX }, // 296
	{ 22, "bookshelf", NO_BOX }, // 297
	{ 22, "fireplace", NO_BOX }, // 298
	{ 22, "pictures", NO_BOX }, // 299
	{ 22, "wood", NO_BOX }, // 300
	{ 23, "exit", NO_BOX }, // 301
	{ 23, "man", NO_BOX }, // 302
	{ 23, "monitors", NO_BOX }, // 303
	{ 23, "audio controls", NO_BOX }, // 304
	{ 23, "desk", NO_BOX }, // 305
	{ -2, "opening", 58, 16, 146, 30, 4, 80, 140 }, // 306
	{ -2, "opening", 170, 16, 257, 30, 4, 190, 140 }, // 307
	{ -2, "opening", 0, 49, 39, 131, 6, 43, 139 }, // 308
	{ -2, "opening", 67, 47, 139, 114, 4, 103, 123 }, // 309
	{ -2, "opening", 177, 47, 249, 114, 4, 213, 124 }, // 310
	{ -2, "opening", 278, 49, 319, 131, 2, 279, 140 }, // 311
	{ -2, "opening", 58, 128, 147, 146, 0, 102, 127 }, // 312
	{ 25, "opening", NO_BOX }, // 313
	{ -2, "opening", NO_BOX }, // 314
	{ -2, "opening", NO_BOX }, // 315
	{ 26, "opening", NO_BOX }, // 316
	{ -2, "opening", NO_BOX }, // 317
	{ -2, "opening", NO_BOX }, // 318
	{ 27, "opening", NO_BOX }, // 319
	{ -2, "opening", NO_BOX }, // 320
	{ -2, "opening", NO_BOX }, // 321
	{ 28, "giant lizard", NO_BOX }, // 322
	{ 28, "throne", NO_BOX }, // 323
	{ 28, "exit", NO_BOX }, // 324
	{ 28, "display case", NO_BOX }, // 325
	{ 28, "shield", NO_BOX }, // 326
	{ 28, "shield", NO_BOX }, // 327
	{ 29, "exit", NO_BOX }, // 328
	{ 29, "beaker of acid", NO_BOX }, // 329
	{ 29, "mad doctor", NO_BOX }, // 330
	{ 29, "monster", NO_BOX }, // 331
	{ 29, "covered body", NO_BOX }, // 332
	{ 29, "machinery", NO_BOX }, // 333
	{ 29, "door", NO_BOX }, // 334
	{ 31, "buzzer", 131, 107, 179, 127, 0, 155, 140 }, // 335
	{ 31, "game board", NO_BOX }, // 336
	{ 31, "Tosk", NO_BOX }, // 337
	{ 31, "Pennet", NO_BOX }, // 338
	{ 31, "Sabry", NO_BOX }, // 339
	{ 32, "elevator", NO_BOX }, // 340
	{ 32, "door", NO_BOX }, // 341
	{ -2, "janitor", NO_BOX }, // 342
	{ -2, "plungers", NO_BOX }, // 343
	{ -2, "cart", NO_BOX }, // 344
	{ 32, "plaque", NO_BOX }, // 345
	{ -2, "office", NO_BOX }, // 346
	{ 32, "door", NO_BOX }, // 347
	{ 33, "hallway", NO_BOX }, // 348
	{ 33, "memo", NO_BOX }, // 349
	{ 33, "computer", NO_BOX }, // 350
	{ 33, "charts", NO_BOX }, // 351
	{ 33, "desk", NO_BOX }, // 352
	{ 33, "cabinet", NO_BOX }, // 353
	{ 34, "exit", NO_BOX }, // 354
	{ 34, "man", NO_BOX }, // 355
	{ -2, "passcard", NO_BOX }, // 356
	{ -2, "lunch box", NO_BOX }, // 357
	{ -2, "locker", NO_BOX }, // 358
	{ 34, "lockers", NO_BOX }, // 359
	{ 35, "exit", NO_BOX }, // 360
	{ 35, "Liora", NO_BOX }, // 361
	{ 35, "jail cells", NO_BOX }, // 362
	{ 35, "desk", NO_BOX }, // 363
	{ 35, "key rack", NO_BOX }, // 364
	{ 35, "television", NO_BOX }, // 365
	{ 35, "television", NO_BOX }, // 366
	{ 35, "television", NO_BOX }, // 367
	{ 36, "exit", NO_BOX }, // 368
	{ 36, "lunch box", NO_BOX }, // 369
	{ 36, "sleeping guard", NO_BOX }, // 370
	{ 36, "satellite dish", NO_BOX }, // 371
	{ 36, "satellite dish", NO_BOX }, // 372
	{ 37, "ladder", NO_BOX }, // 373
	{ 37, "ladder", NO_BOX }, // 374
	{ -2, "money", NO_BOX }, // 375
	{ -2, "keys", NO_BOX }, // 376
	{ -2, "magazines", NO_BOX }, // 377
	{ -2, "handle", NO_BOX }, // 378
	{ -2, "lock", 109, 97, 124, 112, 6, 180, 141 }, // 379
	{ -2, "safe", NO_BOX }, // 380
	{ -2, "ladder", NO_BOX }, // 381
	{ 30, "exit", NO_BOX }, // 382
	{ 30, "camera", NO_BOX }, // 383
	{ 30, "camera", NO_BOX }, // 384
	{ 30, "stage", NO_BOX }, // 385
	{ 17, "exit", NO_BOX }, // 386
	{ 17, "guard", NO_BOX }, // 387
	{ 17, "guard", NO_BOX }, // 388
	{ 17, "symbol", NO_BOX }, // 389
	{ 38, "exit", 290, 40, 319, 120, 2, 300, 110 }, // 390
	{ -2, "Liora", NO_BOX }, // 391
	{ 38, "rag", 100, 20, 130, 60, 4, 126, 137 }, // 392
	{ 38, "equipment", NO_BOX }, // 393
	{ 38, "speaker", NO_BOX }, // 394
	{ 38, "guard", NO_BOX }, // 395
	{ 38, "guard", NO_BOX }, // 396
	{ 38, "pipes", NO_BOX }, // 397
	{ 38, "hypno-board", NO_BOX }, // 398
	{ 39, "exit", 290, 60, 319, 149, 2, 300, 140 }, // 399
	{ 39, "hinges", NO_BOX }, // 400
	{ 39, "locks", NO_BOX }, // 401
	{ 39, "door", NO_BOX }, // 402
	{ -2, "exit", 124, 47, 179, 118, 4, 154, 125 }, // 403
};

#undef NO_BOX

// Rows of one room must stay together, because the map below describes each room by a start and a
// count. Their order is also the drawing order, so a later piece covers an earlier one where they
// overlap. Names needn't be unique: entry serves rooms 2 and 9, and laddup appears twice in room
// 24 with different right edges. Rows with x -1 start hidden but already carry their right edge
// and base line, which setStaticRoomObjectPosition leaves alone. The speaker's base line is 136,
// so an actor at y 135 can be covered and one at 136 can't.
const StaticRoomObject kStaticRoomObjects[kStaticRoomObjectCount] = {
	{ "speaker", 39, 125, 81, 136 }, // 0, room 0
	{ "camera", 176, 86, 248, 121 }, // 1, room 0
	{ "cuecard", 214, 26, 290, 121 }, // 2, room 0
	{ "terminal", 0, 87, 99, 149 }, // 3, room 1
	{ "wimble", -1, 78, 109, 125 }, // 4, room 1
	{ "entry", 110, 56, 119, 92 }, // 5, room 2
	{ "table1", -1, 103, 161, 121 }, // 6, room 2
	{ "table2", -1, 88, 163, 121 }, // 7, room 2
	{ "grill", 151, 64, 231, 149 }, // 8, room 3
	{ "piece1", 0, 30, 51, 84 }, // 9, room 4
	{ "piece2", 74, 46, 159, 93 }, // 10, room 4
	{ "dresser", 224, 50, 319, 113 }, // 11, room 5
	{ "house", 235, 62, 246, 93 }, // 12, room 6
	{ "trees", 79, 66, 180, 111 }, // 13, room 7
	{ "car", 234, 102, 319, 139 }, // 14, room 7
	{ "display", 60, 86, 228, 111 }, // 15, room 9
	{ "entry", 258, 55, 271, 102 }, // 16, room 9
	{ "counter", 122, 67, 133, 90 }, // 17, room 9
	{ "bag", -1, 106, 138, 129 }, // 18, room 11
	{ "bush", 214, 69, 286, 131 }, // 19, room 12
	{ "fence", 72, 110, 168, 131 }, // 20, room 12
	{ "cbush", -1, 69, 286, 131 }, // 21, room 12
	{ "table_1", 101, 52, 118, 82 }, // 22, room 13
	{ "table_2", 110, 82, 155, 101 }, // 23, room 13
	{ "table_3", 218, 93, 276, 117 }, // 24, room 13
	{ "rail", 0, 102, 212, 116 }, // 25, room 13
	{ "newpc0", -1, 53, 112, 84 }, // 26, room 13
	{ "newpc1", -1, 94, 212, 136 }, // 27, room 13
	{ "counter", 40, 75, 51, 91 }, // 28, room 15
	{ "table", 141, 74, 198, 193 }, // 29, room 15
	{ "couch", 207, 73, 226, 89 }, // 30, room 15
	{ "boxes1", 70, 83, 89, 116 }, // 31, room 16
	{ "boxes2", 90, 93, 213, 116 }, // 32, room 16
	{ "boxes3", 214, 60, 252, 116 }, // 33, room 16
	{ "clothes", 142, 59, 159, 85 }, // 34, room 16
	{ "guard1", 49, 79, 59, 106 }, // 35, room 17
	{ "guard2", 112, 79, 121, 106 }, // 36, room 17
	{ "crate", -1, 84, 134, 112 }, // 37, room 20
	{ "robpc", -1, 95, 158, 121 }, // 38, room 20
	{ "ssman", -1, 64, 224, 117 }, // 39, room 20
	{ "chairs", 124, 66, 237, 91 }, // 40, room 22
	{ "desk", 143, 71, 155, 118 }, // 41, room 23
	{ "table", 236, 96, 258, 107 }, // 42, room 23
	{ "laddup", -1, 18, 110, 132 }, // 43, room 24
	{ "laddup", -1, 18, 221, 132 }, // 44, room 24
	{ "ladddn", -1, 26, 110, 144 }, // 45, room 24
	{ "stool", 91, 83, 114, 116 }, // 46, room 29
	{ "wall", 92, 0, 112, 75 }, // 47, room 29
	{ "camera", 260, 69, 274, 90 }, // 48, room 30
	{ "wall", 0, 66, 13, 135 }, // 49, room 32
	{ "wall2", 173, 65, 190, 113 }, // 50, room 32
	{ "wall", 22, 61, 180, 135 }, // 51, room 33
	{ "tvs", 170, 113, 319, 147 }, // 52, room 35
	{ "ladder0", 109, 0, 124, 67 }, // 53, room 37
	{ "ladder1", 191, 12, 206, 138 }, // 54, room 37
	{ "equip", 83, 51, 118, 121 }, // 55, room 38
	{ "slior5", -1, 98, 234, 144 }, // 56, room 38
	{ "liorpc2", -1, 94, 179, 139 }, // 57, room 38
};

// Indexed by room number. Each start equals the previous start plus its count: room 13 has { 22, 6
// }, rows 22 to 27, so room 14 starts at 28. A room without pieces has count 0 and its start is
// never read, which is why room 39 may hold 58, one past the last row. Adding a piece means
// raising its room's count, the start of every later room and kStaticRoomObjectCount. Room 13
// already fills all kMaxStaticRoomObjects slots; a seventh piece would be neither loaded nor
// drawn.
const StaticRoomObjectRange kStaticRoomObjectsMap[kRoomCount] = {
	{ 0, 3 }, // room 0
	{ 3, 2 }, // room 1
	{ 5, 3 }, // room 2
	{ 8, 1 }, // room 3
	{ 9, 2 }, // room 4
	{ 11, 1 }, // room 5
	{ 12, 1 }, // room 6
	{ 13, 2 }, // room 7
	{ 15, 0 }, // room 8
	{ 15, 3 }, // room 9
	{ 18, 0 }, // room 10
	{ 18, 1 }, // room 11
	{ 19, 3 }, // room 12
	{ 22, 6 }, // room 13
	{ 28, 0 }, // room 14
	{ 28, 3 }, // room 15
	{ 31, 4 }, // room 16
	{ 35, 2 }, // room 17
	{ 37, 0 }, // room 18
	{ 37, 0 }, // room 19
	{ 37, 3 }, // room 20
	{ 40, 0 }, // room 21
	{ 40, 1 }, // room 22
	{ 41, 2 }, // room 23
	{ 43, 3 }, // room 24
	{ 46, 0 }, // room 25
	{ 46, 0 }, // room 26
	{ 46, 0 }, // room 27
	{ 46, 0 }, // room 28
	{ 46, 2 }, // room 29
	{ 48, 1 }, // room 30
	{ 49, 0 }, // room 31
	{ 49, 2 }, // room 32
	{ 51, 1 }, // room 33
	{ 52, 0 }, // room 34
	{ 52, 1 }, // room 35
	{ 53, 0 }, // room 36
	{ 53, 2 }, // room 37
	{ 55, 3 }, // room 38
	{ 58, 0 }, // room 39
};

} // End of namespace Frellington
