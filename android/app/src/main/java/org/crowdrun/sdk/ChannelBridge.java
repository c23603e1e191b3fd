package org.crowdrun.sdk;

import java.util.logging.Level;
import java.util.logging.Logger;
import org.crowdrun.player.GamePlayer;

/**
 * The Java half of the game's SDK bridge. The activity hands it every request the game makes
 * ("ReciveMessageFromKaleo" and the boolean flag methods) and it calls the channel's SDK; the
 * SDK's answers go back to the game as JSON messages for "BrisaReceive". A failing SDK call is
 * logged and the request is lost, as the game expects; a flag then reads false.
 */
public final class ChannelBridge implements ChannelSdk.Answers {
    /** Where the answers go; the game's receiver unless a test says otherwise. */
    public interface MessageSink {
        void send(String json);
    }

    private static final Logger LOG = Logger.getLogger("crowdrun.sdk");

    private final ChannelSdk sdk;
    private final MessageSink sink;

    public ChannelBridge(ChannelSdk sdk) {
        this(
                sdk,
                json ->
                        GamePlayer.SendMessage(
                                GameMessages.RECEIVER_OBJECT, GameMessages.RECEIVER_METHOD, json));
    }

    public ChannelBridge(ChannelSdk sdk, MessageSink sink) {
        this.sdk = sdk;
        this.sink = sink;
    }

    /** Starts the SDK; it answers with the start-up notice (type 0 or 1). */
    public void start() {
        try {
            sdk.start(this);
        } catch (RuntimeException e) {
            LOG.log(Level.SEVERE, "channel SDK failed to start", e);
            initFinished(false);
        }
    }

    /** One request of the game: its type code and its text ("" where it has none). */
    public void onGameMessage(int type, String msg) {
        final String text = msg == null ? "" : msg;
        try {
            dispatch(type, text);
        } catch (RuntimeException e) {
            LOG.log(Level.SEVERE, "channel SDK request " + type + " failed", e);
        }
    }

    private void dispatch(int type, String msg) {
        switch (type) {
            case GameMessages.LOGIN:
                sdk.login();
                break;
            case GameMessages.SHOW_INTER_VIDEO:
                sdk.showInterstitial();
                break;
            case GameMessages.BANNER_AD:
                sdk.showBanner(msg);
                break;
            case GameMessages.SHOW_REWARDED_VIDEO:
                sdk.showRewardVideo();
                break;
            case GameMessages.EXIT:
                sdk.exit();
                break;
            case GameMessages.SHOW_SPLASH:
                sdk.showSplash();
                break;
            case GameMessages.QUERY_GAME_DATA:
                sdk.queryGameData(msg);
                break;
            case GameMessages.OPEN_MOMENT:
                sdk.openForum();
                break;
            case GameMessages.HIDE_BANNER:
                sdk.hideBanner();
                break;
            case GameMessages.HIDE_BIG_NATIVE:
                sdk.hideBigNative();
                break;
            case GameMessages.CHECK_BIG_NATIVE:
                sdk.checkBigNative();
                break;
            case GameMessages.OPEN_MORE_GAME:
                sdk.openMoreGames();
                break;
            case GameMessages.SHOW_BIG_NATIVE:
                sdk.showBigNative();
                break;
            case GameMessages.UM_CUSTOM_EVENT:
                sdk.customEvent(msg);
                break;
            case GameMessages.UM_CUSTOM_EVENTS:
                sdk.customEvents(msg);
                break;
            case GameMessages.SWITCH_ACCOUNT:
                sdk.switchAccount();
                break;
            case GameMessages.UM_REGISTER_EVENT:
                sdk.registerEvent(msg);
                break;
            case GameMessages.SET_GAME_ARCHIVE: {
                // The game joins version and data with one underscore and escapes neither.
                int cut = msg.indexOf('_');
                if (cut < 0) {
                    LOG.warning("save data without a version dropped");
                    break;
                }
                sdk.setGameArchive(msg.substring(0, cut), msg.substring(cut + 1));
                break;
            }
            case GameMessages.GET_GAME_ARCHIVE:
                sdk.getGameArchive(msg);
                break;
            case GameMessages.SHOW_NATIVE_INTERS:
                sdk.showNativeInterstitial();
                break;
            case GameMessages.SET_VIBRATOR:
                try {
                    sdk.vibrate(Integer.parseInt(msg));
                } catch (NumberFormatException e) {
                    LOG.warning("vibration time \"" + msg + "\" is not a number");
                }
                break;
            default:
                LOG.warning("unknown request type " + type + " ignored");
        }
    }

    public boolean getVideoFlag() {
        return flag("getVideoFlag", sdk::isVideoReady);
    }

    public boolean getIntersFlag() {
        return flag("getIntersFlag", sdk::isInterstitialReady);
    }

    public boolean getBigNativeFlag() {
        return flag("getBigNativeFlag", sdk::isBigNativeReady);
    }

    public boolean getNativeIntersFlag() {
        return flag("getNativeIntersFlag", sdk::isNativeInterstitialReady);
    }

    public boolean isSupportExit() {
        return flag("isSupportExit", sdk::supportsExit);
    }

    private interface Flag {
        boolean read();
    }

    private static boolean flag(String name, Flag flag) {
        try {
            return flag.read();
        } catch (RuntimeException e) {
            LOG.log(Level.SEVERE, name + " failed", e);
            return false;
        }
    }

    // [Answers] Each becomes one message for the game's receiver.

    @Override
    public void initFinished(boolean ok) {
        send(ok ? GameMessages.INIT_SDK_SUCCESSFUL : GameMessages.INIT_SDK_FAIL, "");
    }

    @Override
    public void loginFinished(boolean ok) {
        send(ok ? GameMessages.LOGIN_SUCCESS : GameMessages.LOGIN_FAIL, "");
    }

    @Override
    public void rewardVideoFinished(boolean watchedToTheEnd) {
        send(GameMessages.ON_RESULT, watchedToTheEnd ? "1" : "0");
    }

    @Override
    public void resourceResult(String msg) {
        send(GameMessages.ON_RESOURCE_RESULT, msg);
    }

    @Override
    public void loggedOut() {
        send(GameMessages.LOG_OUT, "");
    }

    @Override
    public void accountSwitched() {
        send(GameMessages.ON_SWITCH_ACCOUNT, "");
    }

    @Override
    public void gameArchive(String data) {
        send(GameMessages.GAME_ARCHIVE, data);
    }

    private void send(int type, String msg) {
        try {
            sink.send(GameMessages.answer(type, msg));
        } catch (RuntimeException | UnsatisfiedLinkError e) {
            LOG.log(Level.SEVERE, "answer " + type + " could not reach the game", e);
        }
    }
}
