package org.crowdrun.sdk;

/**
 * The texts that cross the bridge: the request codes the game sends to
 * "ReciveMessageFromKaleo" and the JSON answers {"type":..., "msg":...} it takes on its
 * receiver object "BrisaReceive", method "recieveMessageFromAndroid".
 */
public final class GameMessages {
    public static final String RECEIVER_OBJECT = "BrisaReceive";
    public static final String RECEIVER_METHOD = "recieveMessageFromAndroid";

    // Requests from the game.
    public static final int INIT_SDK = 0;
    public static final int LOGIN = 1;
    public static final int SHOW_INTER_VIDEO = 3;
    public static final int BANNER_AD = 4;
    public static final int SHOW_REWARDED_VIDEO = 5;
    public static final int EXIT = 8;
    public static final int SHOW_SPLASH = 11;
    public static final int QUERY_GAME_DATA = 12;
    public static final int OPEN_MOMENT = 13;
    public static final int HIDE_BANNER = 14;
    public static final int GET_BIG_NATIVE_FLAG = 15;
    public static final int HIDE_BIG_NATIVE = 16;
    public static final int CHECK_BIG_NATIVE = 17;
    public static final int OPEN_MORE_GAME = 18;
    public static final int SHOW_BIG_NATIVE = 19;
    public static final int UM_CUSTOM_EVENT = 20;
    public static final int UM_CUSTOM_EVENTS = 21;
    public static final int SWITCH_ACCOUNT = 22;
    public static final int ON_LOGOUT = 23;
    public static final int UM_REGISTER_EVENT = 24;
    public static final int SET_GAME_ARCHIVE = 25;
    public static final int GET_GAME_ARCHIVE = 26;
    public static final int SHOW_NATIVE_INTERS = 27;
    public static final int SET_VIBRATOR = 28;

    // Answers to the game.
    public static final int INIT_SDK_SUCCESSFUL = 0;
    public static final int INIT_SDK_FAIL = 1;
    public static final int LOGIN_SUCCESS = 2;
    public static final int LOGIN_FAIL = 3;
    public static final int ON_RESULT = 7;
    public static final int ON_RESOURCE_RESULT = 8;
    public static final int LOG_OUT = 9;
    public static final int ON_SWITCH_ACCOUNT = 10;
    public static final int GAME_ARCHIVE = 12;

    private GameMessages() {}

    /** {"type":"7","msg":"1"}: the type as a string of digits, the text escaped for JSON. */
    public static String answer(int type, String msg) {
        StringBuilder out = new StringBuilder(24 + (msg == null ? 0 : msg.length()));
        out.append("{\"type\":\"").append(type).append("\",\"msg\":\"");
        appendEscaped(out, msg == null ? "" : msg);
        return out.append("\"}").toString();
    }

    static void appendEscaped(StringBuilder out, String s) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '"':
                    out.append("\\\"");
                    break;
                case '\\':
                    out.append("\\\\");
                    break;
                case '\n':
                    out.append("\\n");
                    break;
                case '\r':
                    out.append("\\r");
                    break;
                case '\t':
                    out.append("\\t");
                    break;
                default:
                    if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
                    else out.append(c);
            }
        }
    }
}
